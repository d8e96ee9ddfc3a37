#!/bin/bash
# A 32-bit session lives as long as the run that started it, and a run killed in the middle leaves
# nothing of it. The run alone holds the pipe the session lives on; when only the run's own process
# is killed with SIGKILL, which no trap can answer (as when test.sh alone is killed), the pipe
# closes and the session ends by itself, with every process of its namespace: nothing else is
# killed here. While it lives, its chroot's /dev, /proc and /tmp are mounts only its own namespace
# sees (the host sees the chroot's own folders, so `rm -rf build` can't reach the host's /dev or
# /proc); after it, no mount of the chroot is left anywhere on the host.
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
not() { ! "$@"; }
alive() { kill -0 "$1" 2>/dev/null; }
empty() { [ -z "$(ls -A "$1")" ]; }
# Does process $1 hold an end of pipe $2 (as readlink names it: pipe:[inode])?
holds() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
    done
    return 1
}
lock_free() { flock -n "$1/lock" true; }

if [ ! -f "$X86_ROOT/.vctrainer-ready" ]; then
    echo "the 32-bit environment is not made: $(cat "$X86_STATE/unavailable" 2>/dev/null)"
    exit 1
fi

# The suite's own session: ctest and its tests get the run without that session's pipe, or a
# killed test.sh would leave the session running for as long as they do.
if [ -n "${X86_SESSION_PID:-}" ] &&
    suite_pipe=$(readlink "/proc/$X86_SESSION_PID/fd/0" 2>/dev/null); then
    check "this test holds no end of the suite's session pipe ($suite_pipe; ctest gets no fd 9)" \
        not holds $$ "$suite_pipe"
    suite_session=$X86_SESSION
else
    echo "note: no suite session (not run by test.sh): its pipe and sweep are not checked"
    suite_session=
fi

# A run of its own: it starts a session, says where, and waits. Its x86_start sweeps the folders
# of sessions that are over, beside the suite's live one.
exec {said}< <(exec bash -c '. "$1/tools/x86/env.sh" && x86_start &&
    echo "$X86_SESSION_PID $X86_SESSION" && exec sleep 600' sh "$repo" </dev/null)
run=$!
if ! read -r -t 600 pid session <&"$said"; then
    echo "FAILED: the run's session did not start (its log is above)"
    kill -KILL "$run" 2>/dev/null || true
    exit 1
fi

if [ -n "$suite_session" ]; then
    check "the suite's live session was not swept by the run's start" \
        test -f "$suite_session/ready"
fi
check "the session's lock is held while it lives" not lock_free "$session"
inside_mounts=$(nsenter --target "$pid" --user --mount -- \
    awk -v r="$X86_ROOT" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo)
check "the session mounted the chroot's /dev, /proc and /tmp in its namespace" \
    test "$(echo "$inside_mounts" | grep -cE "^$X86_ROOT/(dev|proc|tmp)$")" -eq 3
check "the host sees none of them" test -z "$(host_mounts)"
for dir in dev proc tmp; do
    check "the host sees the chroot's own /$dir folder, no mount" \
        not mountpoint -q "$X86_ROOT/$dir"
done
check "the host sees an empty /proc in the chroot" empty "$X86_ROOT/proc"

pidns=$(readlink "/proc/$pid/ns/pid")
kill -KILL "$run"
wait "$run" 2>/dev/null || true
exec {said}<&-
# The session ends when the pipe the run held closes: wait for its first process to go.
for _ in $(seq 1 300); do
    alive "$pid" || break
    sleep 0.1
done
check "the session ended by itself within 30 s of its run's end (its first process, pid $pid)" \
    not alive "$pid"
check "no mount of the chroot is left on the host" test -z "$(host_mounts)"
check "no process is left in the session's pid namespace ($pidns)" \
    sh -c "! ls -l /proc/[0-9]*/ns/pid 2>/dev/null | grep -qF -- '$pidns'"
check "the session's lock is free once it is over (a later run sweeps its folder)" \
    lock_free "$session"

# A session that outlived its run is ended here, so that the failure leaves nothing running: its
# first process takes the rest of its pid namespace along.
if alive "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    x86_wait_gone "$pid" || echo "FAILED: the session (host pid $pid) could not be ended either"
fi
rm -rf "$session"
exit $status
