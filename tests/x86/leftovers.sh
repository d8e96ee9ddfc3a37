#!/bin/bash
# An x86 test's processes go with it: what its command leaves running holding the test's output
# would keep CTest reading, and the whole run waiting, until the CI's limit. Through enter, such a
# process is killed 30 s after the command ended and named, in the output and in the session's
# list of leftovers; one that ends within those 30 s (as a prefix's wineserver does) is waited for
# and named nowhere; one whose output goes elsewhere is not waited for; the command's own status
# is passed on either way.
#   leftovers.sh   (runs on the host, in the suite's 32-bit session)
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
enter=$repo/tools/x86/enter
# This test's own list of leftovers, in the session's folder (the chroot sees it), not the run's.
session=${X86_SESSION:?leftovers.sh: no 32-bit session (run it through ./test.sh)}
export VCTRAINER_LEFTOVERS=$session/leftovers-test.$$
trap 'rm -f "$VCTRAINER_LEFTOVERS"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

# Runs enter with a shell command; sets out, code and took (seconds).
run() {
    local started=$SECONDS
    out=$("$enter" /bin/sh -c "$1" 2>&1)
    code=$?
    took=$((SECONDS - started))
}

cases=(
    # what | command | status | longest (s) | says
    "a process left running|sleep 600 & echo started; exit 0|0|90|sleep 600"
    "one that ends 3 s after|(sleep 3; true) & exit 0|0|60|"
    "one whose output goes elsewhere|sleep 20 >/dev/null 2>&1 </dev/null & exit 0|0|15|"
    "the command's own status|exit 3|3|15|"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what command want longest says <<<"$c"
    run "$command"
    echo "$what: status $code in $took s"
    [ "$code" = "$want" ] || fail "$what: status $code, not $want; it said: $out"
    [ "$took" -le "$longest" ] || fail "$what: took $took s (at most $longest)"
    listed=$(cat "$VCTRAINER_LEFTOVERS" 2>/dev/null)
    rm -f "$VCTRAINER_LEFTOVERS"
    if [ -n "$says" ]; then
        for where in out listed; do
            grep -q "still running 30 s after the test (.*) ended" <<<"${!where}" &&
                grep -q "$says" <<<"${!where}" || fail "$what: not named in the $where: ${!where}"
        done
    elif grep -q "still running" <<<"$out$listed"; then
        fail "$what: named as left running: $out$listed"
    fi
done
# Killed, not only named.
left=$("$enter" /bin/sh -c 'for f in /proc/[0-9]*/cmdline; do tr "\0" " " <"$f"; echo; done' |
    grep -c '^sleep 600 $' || true)
[ "$left" = 0 ] || fail "the process left running still runs ($left)"
[ $status = 0 ] && echo "ok: every case"
exit $status
