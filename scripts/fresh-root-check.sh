#!/usr/bin/env bash
# Proves that the README's two commands work on a machine that has nothing
# but the Debian 12 base system: makes a minimal root with debootstrap,
# copies the committed repository in and runs scripts/run.sh and
# scripts/test.sh there, as root. Run it as root before a release; it takes
# a while (two full builds and every test).
# Usage: scripts/fresh-root-check.sh [ROOT_FOLDER]
#   ROOT_FOLDER  where the root is made (default: a new folder under /var/tmp);
#                it must not exist yet, and is removed afterwards unless KEEP_ROOT=1.
#   MIRROR       the Debian mirror to use (default: the first one apt uses here).
# Builds use every processor the script may run on: limit them with taskset.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root-check: must run as root (debootstrap, mount and chroot)" >&2
    exit 1
fi

# The mirror apt already uses on this machine, from either source format.
find_mirror() {
    local uri
    uri="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
           awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }')"
    if [ -z "$uri" ]; then
        uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
               awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i ~ /:\/\//) { print $i; exit } }')"
    fi
    echo "$uri"
}
mirror="${MIRROR:-$(find_mirror)}"
if [ -z "$mirror" ]; then
    echo "fresh-root-check: no Debian mirror found in /etc/apt; set MIRROR" >&2
    exit 1
fi

if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

target="${1:-$(mktemp -d /var/tmp/fresh-root.XXXXXX)}"
if [ -n "${1:-}" ]; then
    if [ -e "$target" ]; then
        echo "fresh-root-check: $target exists already" >&2
        exit 1
    fi
    mkdir -p "$target"
fi
target="$(cd "$target" && pwd)"

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
        umount "${mounted[i]}" || umount -l "${mounted[i]}" || true
    done
    # Never remove a root that still has something of the host mounted in it.
    if findmnt -rn -o TARGET | grep -q "^$target/"; then
        echo "fresh-root-check: mounts remain under $target; not removing it" >&2
    elif [ "${KEEP_ROOT:-0}" != 1 ]; then
        rm -rf --one-file-system "$target"
    else
        echo "fresh-root-check: root kept in $target"
    fi
}
trap cleanup EXIT

echo "fresh-root-check: making a minimal bookworm root in $target"
debootstrap --variant=minbase bookworm "$target" "$mirror"

# The committed state, as a fresh clone would have it.
mkdir -p "$target/root/repo"
git -C "$repo" archive --format=tar HEAD | tar -x -C "$target/root/repo"
cp /etc/resolv.conf "$target/etc/resolv.conf"

for fs in proc sys dev dev/pts; do
    case "$fs" in
        proc) mount -t proc proc "$target/proc" ;;
        sys) mount -t sysfs sysfs "$target/sys" ;;
        *) mount --bind "/$fs" "$target/$fs" ;;
    esac
    mounted+=("$target/$fs")
done

run_in_root() {
    chroot "$target" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "cd /root/repo && $1"
}

status=0
echo "fresh-root-check: scripts/run.sh"
# The root has no display: run.sh installs and builds, and the game must
# then refuse with its no-display message and status 1.
run_in_root "scripts/run.sh 2>&1 | tee /root/run.log; exit \${PIPESTATUS[0]}" || status=$?
if [ "$status" -eq 1 ] && grep -q "no display can be opened" "$target/root/run.log"; then
    status=0
fi
if [ "$status" -eq 0 ]; then
    # On a virtual display the game starts and is still running after 30 s;
    # the terminate signal then ends it.
    echo "fresh-root-check: scripts/run.sh on a virtual display"
    run_in_root "SDL_AUDIODRIVER=dummy timeout 30 xvfb-run -a scripts/run.sh" || status=$?
    [ "$status" -eq 124 ] && status=0
fi
if [ "$status" -eq 0 ]; then
    echo "fresh-root-check: scripts/test.sh"
    run_in_root "scripts/test.sh" || status=$?
fi
if [ "$status" -eq 0 ]; then
    echo "fresh-root-check: both commands passed on a fresh root"
else
    echo "fresh-root-check: FAILED (exit $status)" >&2
fi
exit "$status"
