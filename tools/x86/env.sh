# The 32-bit Wine the x86 exe is tested in, sourced by test.sh (and by the start-up bench).
#
# These machines run no 32-bit x86 code, so Debian's wine32 can't run on the host, and installing
# it there would break the 64-bit Wine of the x64 tests. It runs in a Debian 13 chroot instead,
# where qemu-i386 (a 64-bit program) runs every i386 ELF. The rule that sends them to qemu lives
# in a binfmt_misc of our own: Linux 6.7 and later give each user namespace one, so the host's
# stays as it is.
#
#   x86_env_make     makes the chroot once (build/x86/root, reused by later runs)
#   x86_start        makes it if need be, then starts a session: private namespaces (user, mount,
#                    pid, network, IPC) holding the chroot's mounts, an Xvfb and a fresh 32-bit
#                    prefix; tools/x86/enter runs a command in it
#   x86_stop         ends the session
#
# Every mount of the chroot is made inside the session's mount namespace, so none is ever seen by
# the host, and all of them go when its last process does. The session's first process reads a
# pipe whose one end only the run holds (what the run starts that may outlive it, such as ctest,
# is started without it); when the run ends, however it ends (even killed), the pipe closes, that
# process exits, and the kernel ends every other process of its pid namespace. So a `rm -rf build`
# after a killed run finds plain empty folders where the chroot's /dev and /proc were. x86_stop
# fails when a session outlives its pipe.
#
# When the environment can't be made, x86_start writes why to $X86_STATE/unavailable and returns
# 1; tools/x86/enter then fails every x86 test with that reason.

X86_REPO=$(cd "$(dirname "${BASH_SOURCE:-$0}")/../.." && pwd)
# Its session's display and the end-of-run list of what tests left are the harness's.
. "$X86_REPO/tools/wine/harness.sh"
X86_STATE=${VCTRAINER_X86_DIR:-$X86_REPO/build/x86}
X86_ROOT=$X86_STATE/root
X86_MIRROR=${VCTRAINER_X86_MIRROR:-http://deb.debian.org/debian}
# What the tests call inside the chroot, beside Wine: the same tools as on the host.
X86_PACKAGES="wine wine64 wine32:i386 qemu-user xvfb xdotool x11-utils imagemagick \
fonts-wqy-zenhei fonts-dejavu-core python3 python3-pil python3-fonttools tesseract-ocr \
tesseract-ocr-chi-sim procps"
# A chroot made from another list is made again.
X86_STAMP="trixie $X86_PACKAGES"

x86_log() { echo "x86: $*" >&2; }

x86_unavailable() {
    mkdir -p "$X86_STATE"
    echo "$*" >"$X86_STATE/unavailable"
    x86_log "$*"
    return 1
}

# Can this kernel give a user namespace a binfmt_misc of its own? Mounted over /tmp, which only
# this throwaway mount namespace sees, so the probe makes nothing on the host.
x86_check_kernel() {
    unshare --user --map-root-user --mount --fork sh -c \
        'mount -t binfmt_misc binfmt_misc /tmp && test -e /tmp/register' \
        >/dev/null 2>&1 && return 0
    x86_unavailable "this kernel ($(uname -r)) gives no user namespace a binfmt_misc of its own" \
        "(Linux 6.7 or later does), or user namespaces are off: the x86 exe can't run here"
}

x86_env_make() {
    if [ -f "$X86_ROOT/.vctrainer-ready" ] &&
        [ "$(cat "$X86_ROOT/.vctrainer-ready")" = "$X86_STAMP" ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        x86_unavailable "making the 32-bit chroot needs root (debootstrap); run ./test.sh as root once"
        return 1
    fi
    command -v debootstrap >/dev/null || {
        x86_unavailable "debootstrap is missing (tools/install-deps.sh installs it)"
        return 1
    }
    local started=$SECONDS
    x86_log "making the 32-bit chroot in $X86_ROOT (a few minutes, once)"
    # The prefix the sessions copy belongs to the chroot's Wine.
    rm -rf "$X86_ROOT" "$X86_STATE/prefix"
    mkdir -p "$X86_ROOT"
    # debootstrap and the package scripts mount /proc and more in the chroot: a mount namespace
    # of their own keeps those mounts from the host and ends them with the step.
    if ! unshare --mount --pid --fork --kill-child \
        debootstrap --variant=minbase --arch=amd64 trixie "$X86_ROOT" "$X86_MIRROR" \
        >"$X86_STATE/debootstrap.log" 2>&1; then
        tail -n 5 "$X86_STATE/debootstrap.log" >&2
        x86_unavailable "debootstrap of Debian 13 from $X86_MIRROR failed" \
            "(see $X86_STATE/debootstrap.log)"
        return 1
    fi
    x86_log "debootstrap: $((SECONDS - started)) s"
    # The machine's clock can be past a Release file's date.
    echo 'Acquire::Check-Valid-Until "false";' >"$X86_ROOT/etc/apt/apt.conf.d/99no-valid-until"
    if ! unshare --mount --pid --fork --kill-child bash -c '
        set -e
        root=$1
        shift
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        chroot "$root" dpkg --add-architecture i386
        chroot "$root" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -qq "$@"
        chroot "$root" apt-get clean
    ' sh "$X86_ROOT" $X86_PACKAGES >"$X86_STATE/packages.log" 2>&1; then
        tail -n 5 "$X86_STATE/packages.log" >&2
        x86_unavailable "installing wine32 and qemu in the chroot failed" \
            "(see $X86_STATE/packages.log)"
        return 1
    fi
    echo "$X86_STAMP" >"$X86_ROOT/.vctrainer-ready"
    x86_log "the 32-bit chroot is ready: $((SECONDS - started)) s"
}

x86_start() {
    rm -f "$X86_STATE/unavailable"
    x86_check_kernel || return 1
    x86_env_make || return 1
    local started=$SECONDS state
    # A killed run may have left its session folder (its prefix copies); a session lives as long
    # as its lock is held, so another run's live one is left alone. Runs sweep and make session
    # folders one at a time, and each locks its own before letting the next in: no run can see a
    # session folder whose lock is not yet held, and sweep a session that is still starting.
    exec {state}<"$X86_STATE"
    flock "$state"
    local old
    for old in "$X86_STATE"/session.*; do
        if [ -d "$old" ] && flock -n "$old/lock" true 2>/dev/null; then rm -rf "$old"; fi
    done
    X86_SESSION=$(mktemp -d "$X86_STATE/session.XXXXXX")
    # fd 8 holds the session's lock; the session's processes inherit it and hold it to their end.
    exec 8>"$X86_SESSION/lock"
    flock 8
    # Let the next run in before anything is started that could inherit the fd and keep it.
    exec {state}<&-
    export X86_SESSION X86_ROOT
    # fd 9 is the pipe the session lives on: the run holds its only end, which closes when the
    # run ends, however it ends. Whatever this run starts that may outlive it (ctest and the
    # tests) gets the run without fd 9 (9>&-).
    exec 9> >(exec unshare --user --map-root-user --mount --pid --net --ipc --fork --kill-child \
        bash "$X86_REPO/tools/x86/session.sh" "$X86_ROOT" "$X86_SESSION" "$X86_REPO" \
        >"$X86_SESSION/log" 2>&1)
    X86_SESSION_PIPE=$!
    # The session holds the lock now; the run doesn't need to.
    exec 8>&-
    while [ ! -f "$X86_SESSION/ready" ] && [ ! -f "$X86_SESSION/failed" ]; do
        if ! kill -0 "$X86_SESSION_PIPE" 2>/dev/null; then break; fi
        sleep 0.2
    done
    if [ ! -f "$X86_SESSION/ready" ]; then
        tail -n 20 "$X86_SESSION/log" >&2
        x86_unavailable "the 32-bit session did not start: $(cat "$X86_SESSION/failed" 2>/dev/null ||
            echo "see its log above")"
        x86_stop
        return 1
    fi
    X86_SESSION_PID=$(cat "$X86_SESSION/pid")
    export X86_SESSION_PID
    x86_log "session ready in $((SECONDS - started)) s (display and 32-bit prefix made)"
}

# Waits up to 10 s for process $1 to end; fails if it still runs.
x86_wait_gone() {
    local _
    for _ in $(seq 1 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null
}

x86_stop() {
    # Closing the pipe ends the session and everything in it. A session that lives on is a fault:
    # it is said, ended by force and reported as a failure, never left running.
    exec 9>&-
    local status=0
    if [ -n "${X86_SESSION_PIPE:-}" ]; then
        if ! x86_wait_gone "$X86_SESSION_PIPE"; then
            x86_log "the 32-bit session (unshare, pid $X86_SESSION_PIPE) still runs 10 s after" \
                "its pipe closed: it is ended by force, and this run fails"
            status=1
            # Its first process goes with unshare (--kill-child), and every other process of its
            # pid namespace with that one.
            kill -KILL "$X86_SESSION_PIPE" 2>/dev/null || true
            if ! x86_wait_gone "$X86_SESSION_PIPE"; then
                x86_log "the 32-bit session (pid $X86_SESSION_PIPE) could not be ended; its" \
                    "folder $X86_SESSION is left"
                return 1
            fi
        fi
        X86_SESSION_PIPE=
    fi
    if [ -n "${X86_SESSION:-}" ]; then
        # What tests left running (tools/x86/in-session.sh), said where the run's log shows it.
        harness_say_leftovers "$X86_SESSION"
        rm -rf "$X86_SESSION"
        X86_SESSION=
    fi
    return $status
}
