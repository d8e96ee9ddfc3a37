#!/bin/sh
# One x86 test's command, inside the 32-bit session (tools/x86/enter puts it there), run in the
# given folder:
#   in-session.sh <folder> command args...
# CTest reads a test's output until every process that holds it has closed it, so one process of
# the test left running would hold the whole run (a CI run was held past its limit in the patch
# test, most likely so). Wine's own (a prefix's wineserver and its services) end within seconds
# of their last program; whatever still holds the test's output 30 s after the command ended is
# killed and named, in the test's output and in the session's list (VCTRAINER_LEFTOVERS), which
# the run prints at its end (x86_stop). The test keeps its command's status: a program of the
# trainer's or of the tests' that does not end fails its test by itself, since each test waits
# for what it starts; what is left here is past what the test checks.
set -u
cd "$1" || exit 1
shift
"$@"
status=$?

# The output's pipe or socket, as a pattern for find's -lname; a terminal or a file is not waited
# for.
pattern() {
    target=$(readlink "/proc/$$/fd/$1" 2>/dev/null) || return 0
    case "$target" in
    pipe:* | socket:*) printf '%s' "$target" | sed 's/[][*?\\]/\\&/g' ;;
    esac
}
out=$(pattern 1)
err=$(pattern 2)
[ -n "$out" ] || out=$err
[ -n "$err" ] || err=$out
[ -n "$out" ] || exit $status

# The processes other than this shell that hold the output. The scan is a shell of its own, run
# straight from the command substitution with its errors elsewhere, so that neither it nor its
# pipeline holds the output.
scan='find /proc/[0-9]*/fd -maxdepth 1 \( -lname "$1" -o -lname "$2" \) |
    sed -n "s|^/proc/\([0-9]*\)/fd/.*|\1|p" | sort -un | grep -vx "$3"'
left=$(/bin/sh -c "$scan" sh "$out" "$err" $$ 2>/dev/null)
# README, "Time limits": well inside CTest's TIMEOUT once the test's own bound is added.
LEFTOVERS_GRACE=30
waited=0
while [ -n "$left" ] && [ $waited -lt $LEFTOVERS_GRACE ]; do
    sleep 1
    waited=$((waited + 1))
    left=$(/bin/sh -c "$scan" sh "$out" "$err" $$ 2>/dev/null)
done
if [ -n "$left" ]; then
    said="x86: still running $LEFTOVERS_GRACE s after the test ($*) ended, holding its output (killed):"
    for pid in $left; do
        command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || command="(gone)"
        said="$said
  $pid: $command"
    done
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null
    echo "$said" >&2
    if [ -n "${VCTRAINER_LEFTOVERS:-}" ]; then echo "$said" >>"$VCTRAINER_LEFTOVERS"; fi
fi
exit $status
