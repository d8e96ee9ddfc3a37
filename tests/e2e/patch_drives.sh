#!/bin/bash
# Runs the patch end-to-end tests in copies of the harness's prefix whose drive letters are
# fixture folders, so that no test walks anything but these folders:
#   patch_drives.sh <build>/e2e_patch.exe <definition fixtures folder>
set -euo pipefail
exe=$(realpath "$1")
fixtures=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$exe")
fx=$(mktemp -d "${HARNESS_DIR:?patch_drives.sh: no harness (run the tests through ./test.sh)}/patch.XXXXXX")
# The guarded folder is immutable during its run; it must be mutable again before it can go.
# Where there is no chattr (the 32-bit run's chroot), nothing was made immutable: under set -e a
# failing command here would end the script with its status after every run had passed.
trap 'chattr -i "$fx/guarded/data" "$fx/store-guarded" 2>/dev/null || true; rm -rf "$fx"' EXIT

# X: the files the tests expect, W: the programs; both network drives, never searched.
mkdir -p "$fx/expected"
cp "$fixtures/tank.ide" "$fixtures/plane.ide" "$fx/expected/"
common=(--drive "w:=$build:network" --drive "x:=$fx/expected:network")

# D: optical, with a game that must never be touched; E: a tree that takes a moment to walk.
mkdir -p "$fx/d/data" "$fx/e"
printf 'MZ' > "$fx/d/gta-vc.exe"
cp "$fixtures/tank.ide" "$fx/d/data/default.ide"
(cd "$fx/e" && mkdir -p slow/{1..50}/{1..100})

# E: a symbolic-link loop and a game 300 folders deep; F: some 30,000 entries; G: a game.
mkdir -p "$fx/loop/a/b" "$fx/big" "$fx/g"
ln -s ../.. "$fx/loop/a/b/up"
ln -s . "$fx/loop/self"
deep="$fx/loop/deep/$(printf 'level/%.0s' $(seq 300))"
mkdir -p "$deep"
printf 'MZ' > "$deep/gta-vc.exe"
(cd "$fx/big" && mkdir -p {1..60}/{1..50} && printf '%s\n' {1..60}/{1..50}/f{1..10} | xargs touch)
printf 'MZ' > "$fx/g/gta-vc.exe"

# E: a game whose data folder only an administrator may write: made so for its run.
mkdir -p "$fx/guarded/data"
printf 'MZ' > "$fx/guarded/gta-vc.exe"
cp "$fixtures/tank.ide" "$fx/guarded/data/default.ide"

# The game where its retail installer puts it, in the prefix's Program Files for 32-bit programs
# (a 32-bit prefix has only one), its data folder one that only an administrator may write.
program_files="Program Files (x86)"
[ -d "$HARNESS_BASE_PREFIX/drive_c/$program_files" ] || program_files="Program Files"
mkdir -p "$fx/store-guarded"
cp "$fixtures/tank.ide" "$fx/store-guarded/default.ide"
guarded_game="drive_c/$program_files/Rockstar Games/GTA Vice City/data=$fx/store-guarded"

# D: and E: for the trainer kept beside a game; the tests make the games and place the trainer.
mkdir -p "$fx/beside-d" "$fx/beside-e"

# The stores' records: E: Steam's folder (and a link loop), F: a library, D: removable and N: a
# network drive for records that name them; the tests make the records and the games.
mkdir -p "$fx/stores-d" "$fx/stores-e" "$fx/stores-f" "$fx/stores-n"
ln -s loop "$fx/stores-e/loop"
# Proton's layout under Z:'s root: the prefix copy goes where Proton keeps the game's prefix.
zroot=$fx/zroot
library=$zroot/home/player/.steam/steam
mkdir -p "$library/steamapps"

# Each run's time is said. A run that its time bound ends is run once more: each of the test's
# waits has a bound of its own, so a test program that never ends is one that Wine or qemu never
# returned to (a program's start that never returns, say). The processes of the run's own prefix
# still running 10 s before the bound are listed in the test's output, and the run's second try
# in the list the whole run prints at its end. The bound is above the longest group's run seen
# (the x86 exe's Drives, 205 s on a machine busy with other builds), and RUN_BOUND x RUN_TRIES
# plus the longest whole test seen (the x86 exe's, 620 s there) is below CTest's TIMEOUT for the
# test (tests/CMakeLists.txt), so that a run stalled on both tries ends and is said before CTest
# ends the script (README, "Time limits").
RUN_BOUND=450
RUN_TRIES=2
LIST_BEFORE=10
# A filter given from outside (GTEST_FILTER, in GoogleTest's grammar) narrows each group's run
# to the cases it names, so that one case can be run alone: a group none of whose cases it names
# is not started. Which cases it names, the test program itself says (--gtest_list_tests), in a
# prefix copy of its own: "Group." lines, each followed by its cases' names indented.
outside=${GTEST_FILTER:-}
declare -A named=()
if [ -n "$outside" ]; then
    listing=$("$repo/tools/wine/with-prefix" "${common[@]}" -- timeout 120 wine 'W:\e2e_patch.exe' \
        --gtest_list_tests --gtest_filter="$outside" | tr -d '\r') || {
        echo "patch_drives.sh: the test program did not list the cases that $outside names"
        exit 1
    }
    group=
    while IFS= read -r line; do
        case $line in
        "  "*) [ -z "$group" ] || named[$group]+="${named[$group]:+:}$group.${line#  }" ;;
        *.) group=${line%.} ;;
        *) group= ;;
        esac
    done <<<"$listing"
fi
narrowed() { # group: prints the filter for its run, or nothing when the outside filter names none
    if [ -z "$outside" ]; then
        echo "$1.*"
    else
        echo "${named[$1]:-}"
    fi
}
run() { # group, with-prefix options...
    local filter try started ended said
    filter=$(narrowed "$1")
    shift
    if [ -z "$filter" ]; then
        return 0
    fi
    for try in $(seq "$RUN_TRIES"); do
        started=$SECONDS
        ended=0
        "$repo/tools/wine/with-prefix" "$@" "${common[@]}" -- bash -c '
            timeout -k 5 "$2" wine "W:\e2e_patch.exe" --gtest_filter="$1" &
            run=$!
            if ! timeout $(($2 - $3)) tail --pid=$run -f /dev/null; then
                echo "patch_drives.sh: $1 still running after $(($2 - $3)) s; the processes of its prefix:"
                own=$(grep -lsxzF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ |
                    sed -n "s|^/proc/\([0-9]*\)/environ$|\1|p" | paste -sd,)
                [ -z "$own" ] || ps -o pid,ppid,stat,etimes,wchan:20,args -p "$own"
            fi
            wait $run' sh "$filter" "$RUN_BOUND" "$LIST_BEFORE" || ended=$?
        echo "patch_drives.sh: $filter took $((SECONDS - started)) s"
        case $ended in 124 | 137) ;; *) return $ended ;; esac
        said="patch_drives.sh: $filter did not end within $RUN_BOUND s (try $try of $RUN_TRIES)"
        echo "$said"
        echo "$said" >>"${VCTRAINER_LEFTOVERS:-$HARNESS_DIR/leftovers}"
    done
    return 1
}
status=0
rm -f "$build/patch-shots/"*.bmp
run Drives --drive "d:=$fx/d:cdrom" --drive "e:=$fx/e" || status=1
# What a reader makes of the texts shortened after a failure under a long path: the advice, and
# the file named in the status line and in the searched-entry label.
read_in() { # picture, words, language, what is missing
    local shot=$build/patch-shots/$1
    if [ ! -f "$shot" ] && [ -n "$outside" ]; then
        return  # the case that takes it was not run
    elif [ ! -f "$shot" ]; then
        echo "no picture $1 of the long-path failure"
        status=1
    elif ! /usr/bin/python3 "$repo/tests/e2e/ocr_share.py" "$shot" --find "$2" "$3"; then
        echo "$4"
        status=1
    fi
}
read_in long-path-status.bmp 请在属性中取消 chi_sim "the advice is not read in the status line"
read_in long-path-status.bmp default.ide eng "the status line does not name the file"
read_in long-path-entry.bmp gta-vc.exe eng "the searched-entry label does not name the game"
run Hostile --type c:=network --drive "e:=$fx/loop" --drive "f:=$fx/big" --drive "g:=$fx/g" ||
    status=1
# As root, whom no permission bits stop, only the immutable flag keeps a program from writing in
# a folder; mutable again at once after the run, so that nothing is left that can't be removed. A
# user namespace (the 32-bit run's) can't set the flag: there the run says so.
if command -v chattr >/dev/null && chattr +i "$fx/guarded/data" "$fx/store-guarded"; then
    run Guarded --type c:=network --drive "e:=$fx/guarded" || status=1
    # C: fixed, holding the game that the Rockstar Games Launcher's record names: not walked.
    run GuardedStore --link "$guarded_game" || status=1
    chattr -i "$fx/guarded/data" "$fx/store-guarded"
else
    echo "patch_drives.sh: no folder could be made that only an administrator may write;" \
        "the Guarded tests were not run"
fi
# C: fixed, holding the game that the Rockstar Games Launcher's record names: not walked.
run VirtualStore || status=1
run Beside --type c:=network --drive "d:=$fx/beside-d" --drive "e:=$fx/beside-e" || status=1
run Stores --type c:=network --drive "d:=$fx/stores-d:floppy" --drive "e:=$fx/stores-e" \
    --drive "f:=$fx/stores-f" --drive "n:=$fx/stores-n:network" || status=1
run Proton --at "$library/steamapps/compatdata/12110/pfx" --type c:=network \
    --drive "z:=$zroot" || status=1
exit $status
