#!/bin/bash
# The first process of a 32-bit session (started by x86_start in env.sh, inside new user, mount,
# pid, network and IPC namespaces): mounts the chroot's file systems, registers qemu for i386
# programs, starts Xvfb and makes the 32-bit prefix, then lives until its standard input (the
# run's pipe) closes. Its end ends the pid namespace and with it every mount made here.
#   session.sh <chroot> <session folder> <repository>
set -euo pipefail
root=$1
session=$2
repo=$3
fail() {
    echo "$*" >"$session/failed"
    echo "session: $*" >&2
    exit 1
}
trap 'fail "a step of the session failed (line $LINENO)"' ERR

# fd 8 is the session's lock, taken by x86_start before any other run could see the folder, and
# held by every process of the session until the last is gone: the session is alive. (A lock of
# one's own open file is granted again, so this only checks that it was passed on.)
flock -n 8 || fail "the session's lock (fd 8) was not passed on by x86_start"

# The host's pid of this process, for nsenter: /proc is still the host's here, and the shell
# itself opens it.
read -r host_pid _ </proc/self/stat
echo "$host_pid" >"$session/pid.tmp"

# i386 ELF programs go to qemu. The F flag opens the interpreter now, so it works in the chroot.
binfmt=$session/binfmt
mkdir -p "$binfmt"
mount -t binfmt_misc binfmt_misc "$binfmt" || fail "no binfmt_misc of our own (Linux 6.7+ needed)"
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":qemu-i386:M::$magic:$mask:$root/usr/bin/qemu-i386:F" >"$binfmt/register"

# A /dev of only the devices programs need, rather than the host's whole /dev.
mount -t tmpfs -o mode=755 dev "$root/dev"
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=1777 tmp "$root/tmp"
# The repository at its own path, so that every path of the build means the same in here.
mkdir -p "$root$repo"
mount --bind "$repo" "$root$repo"
# So too the folder of the sessions and the prefix they copy, where it lies outside this checkout
# (VCTRAINER_X86_DIR: one chroot for several checkouts).
state=$(dirname "$session")
case "$state/" in
"$repo"/*) ;;
*)
    mkdir -p "$root$state"
    mount --bind "$state" "$root$state"
    ;;
esac

inside() { chroot "$root" /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$repo" "$@"; }

# The private /tmp holds only this session's X socket: display 1 is free.
. "$repo/tools/wine/harness.sh"
HARNESS_XVFB_LOG=$session/xvfb.log harness_xvfb 1 inside 2>/dev/null ||
    fail "Xvfb did not come up in the chroot"

# The harness's own prefix, 32-bit: a copy of one made by the first session with this chroot.
# wineboot takes minutes under qemu (34 s on an idle machine, 217 s on a loaded one), a copy a
# second, and a copy of a prefix that nothing has used is as fresh as a new one.
export DISPLAY=:1
template=$(dirname "$session")/prefix
if [ ! -f "$template/.vctrainer-ready" ]; then
    rm -rf "$template"
    HARNESS_DIR=$session inside bash -c '. tools/wine/harness.sh && harness_wine_env &&
        export WINEARCH=win32 && harness_make_prefix "$1"' sh "$template" ||
        fail "the 32-bit prefix could not be made"
    touch "$template/.vctrainer-ready"
fi
mkdir "$session/prefix"
cp -a "$template/." "$session/prefix/"
rm "$session/prefix/.vctrainer-ready"
# The repository's drive, wherever this checkout is now.
ln -sfn "$repo" "$session/prefix/dosdevices/y:"

mv "$session/pid.tmp" "$session/pid"
touch "$session/ready"
# Live until the run closes its end of the pipe.
cat >/dev/null || true
