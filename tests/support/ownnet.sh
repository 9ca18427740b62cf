#!/bin/sh
# Runs a test in a network namespace of its own, with loopback up, so that
# tests which bind the client's fixed loopback ports can run side by side.
# A private mount namespace gives it its own copy of the client's one-instance
# lock file and its own /tmp/.X11-unix holding only the shared display's
# socket: an Xvfb started inside finds no other server's abstract socket and
# would otherwise take over the socket file of a display outside.
# Loopback also carries 192.0.2.1/32 (a documentation address that exists
# only inside this namespace), so that tests can check that a listener
# refuses an address other than loopback.
#
#   ownnet.sh PROGRAM [ARG...]
#   ownnet.sh --check          exits 0 when this machine allows it
set -eu
if [ "${1:-}" != --inside ]; then
    exec unshare --net --mount --propagation private "$0" --inside "$@"
fi
shift
ip link set lo up
ip addr add 192.0.2.1/32 dev lo
export CLOUD_TEST_IN_OWN_NETWORK=1

# The client's fixed lock file (app/main.cpp); a bind mount needs it to exist.
lock=/tmp/cloudrirsingleinstance-$(id -u).lock
[ -e "$lock" ] || : >>"$lock"
own=$(mktemp)
mount --bind "$own" "$lock"
rm -f "$own"

sockets=/tmp/.X11-unix
# As an X server makes it, should none have run yet.
[ -d "$sockets" ] || mkdir -m 1777 "$sockets"
outer=$(mktemp -d)
mount --bind "$sockets" "$outer"
mount -t tmpfs -o mode=1777 tmpfs "$sockets"
# DISPLAY is ":N" or ":N.S" on this machine.
number=${DISPLAY:-}
number=${number#*:}
number=${number%%.*}
if [ -n "$number" ] && [ -S "$outer/X$number" ]; then
    : >"$sockets/X$number"
    mount --bind "$outer/X$number" "$sockets/X$number"
fi
umount "$outer" 2>/dev/null || true
rmdir "$outer"

[ "$1" = --check ] && exit 0
exec "$@"
