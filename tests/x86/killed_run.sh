#!/bin/bash
# A run killed in the middle leaves nothing of its 32-bit session: while the session lives, its
# chroot's /dev, /proc and /tmp are mounts only its own namespace sees (the host sees the chroot's
# own folders, so `rm -rf build` can't reach the host's /dev or /proc); once the run is killed with
# SIGKILL, which no trap can answer, the session's processes are gone and no mount of the chroot
# is left anywhere on the host.
#   killed_run.sh   (runs on the host, beside the suite's own session)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$repo/tools/x86/env.sh"
status=0
check() { # what, command that holds
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}
# The mounts under the chroot that the host's mount table holds.
host_mounts() { awk -v r="$X86_ROOT" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo; }
empty() { [ -z "$(ls -A "$1")" ]; }

if [ ! -f "$X86_ROOT/.vctrainer-ready" ]; then
    echo "the 32-bit environment is not made: $(cat "$X86_STATE/unavailable" 2>/dev/null)"
    exit 1
fi

# A run of its own, in a process group of its own: it starts a session and waits.
info=$(mktemp)
trap 'rm -f "$info"' EXIT
setsid bash -c '. "$1/tools/x86/env.sh" && x86_start &&
    echo "$X86_SESSION_PID $X86_SESSION" >"$2" && exec sleep 600' sh "$repo" "$info" \
    </dev/null >/dev/null 2>&1 &
run=$!
for _ in $(seq 1 1500); do
    [ -s "$info" ] && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.2
done
read -r pid session <"$info" || {
    echo "the run's session did not start"
    exit 1
}

inside_mounts=$(nsenter --target "$pid" --user --mount -- \
    awk -v r="$X86_ROOT" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo)
check "the session mounted the chroot's /dev, /proc and /tmp in its namespace" \
    test "$(echo "$inside_mounts" | grep -cE "^$X86_ROOT/(dev|proc|tmp)$")" -eq 3
check "the host sees none of them" test -z "$(host_mounts)"
for dir in dev proc tmp; do
    check "the host sees the chroot's own /$dir folder, no mount" \
        sh -c "! mountpoint -q '$X86_ROOT/$dir'"
done
check "the host sees an empty /proc in the chroot" empty "$X86_ROOT/proc"

pidns=$(readlink "/proc/$pid/ns/pid")
kill -KILL -- "-$run"
wait "$run" 2>/dev/null || true
# The session ends when the pipe the run held closes: wait for its first process to go.
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
check "the session's processes are gone" sh -c "! kill -0 $pid 2>/dev/null"
check "no mount of the chroot is left on the host" test -z "$(host_mounts)"
check "no process is left in the session's pid namespace" \
    sh -c "! ls -l /proc/[0-9]*/ns/pid 2>/dev/null | grep -qF -- '$pidns'"
rm -rf "$session"
exit $status
