#!/usr/bin/env bash
# CI leg on Debian 13 (trixie, Qt 6.8): builds the tree and runs the whole test
# suite inside a minimal trixie chroot, so the Qt 6.8 code paths run for real.
# With --package it builds, checks and installs the Debian package there
# instead (.ci/package.sh).
# The chroot is made once and reused; the packages come from tools/deps.sh.
# Usage: .ci/trixie.sh [--package] [chroot directory]   (default: /var/tmp/lexmere-trixie)
# Needs root. LEXMERE_TRIXIE_MIRROR overrides the Debian mirror.
set -euo pipefail

step=test
if [ "${1:-}" = --package ]; then
    step=package
    shift
fi
src=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/lexmere-trixie}
# The Debian archive this machine's apt already uses.
host_mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | grep -v security | head -n 1 || true)
    [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $2 !~ /^\[/ && $2 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    printf '%s' "$uri"
}
mirror=${LEXMERE_TRIXIE_MIRROR:-$(host_mirror)}
if [ -z "$mirror" ]; then
    echo "trixie.sh: no Debian archive found in this machine's apt sources; set LEXMERE_TRIXIE_MIRROR" >&2
    exit 2
fi
ready="$root/.lexmere-base-ready"

if [ "$(id -u)" -ne 0 ]; then
    echo "trixie.sh: needs root (debootstrap, chroot, mount)" >&2
    exit 2
fi

# Runs with the host's own package list only to get debootstrap.
source "$src/tools/deps.sh"
if ! command -v debootstrap >/dev/null; then
    LEXMERE_PACKAGES=()
    lexmere_install_deps debootstrap
fi

mkdir -p "$(dirname "$root")"
# One run at a time per chroot: the mounts and the build directory are shared.
exec 9>"$root.lock"
flock -n 9 || { echo "trixie.sh: another run holds $root.lock" >&2; exit 2; }

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_into() { # mount_into TARGET MOUNT-ARGS...
    local target=$1
    shift
    mkdir -p "$target"
    mountpoint -q "$target" && umount -l "$target" # left over by a killed run
    mount "$@" "$target"
    mounted+=("$target")
}

if [ ! -e "$ready" ]; then
    # A run that died half-way leaves an unusable tree: start it afresh.
    if [ -d "$root" ]; then
        for m in "$root/src" "$root/dev/pts" "$root/dev" "$root/proc"; do
            mountpoint -q "$m" && umount -l "$m"
        done
        rm -rf --one-file-system "$root"
    fi
    echo "trixie.sh: creating the chroot in $root"
    debootstrap --variant=minbase trixie "$root" "$mirror"
    # No services start inside the chroot while packages are installed.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    touch "$ready"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_into "$root/proc" -t proc proc
mount_into "$root/dev" --bind /dev
mount_into "$root/dev/pts" --bind /dev/pts
# The tree is mounted read-only: the build must not write into it.
mount_into "$root/src" --bind "$src"
mount -o remount,bind,ro "$root/src"

echo "trixie.sh: $step in the chroot"
chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb LEXMERE_STEP="$step" \
    bash -euo pipefail -c '
        source /src/tools/deps.sh
        lexmere_install_deps
        echo "Qt in the chroot: $(dpkg-query -W -f="\${Version}" qt6-base-dev)"
        if [ "$LEXMERE_STEP" = package ]; then
            bash /src/.ci/package.sh --install /var/tmp/lexmere-package
        else
            bash /src/tools/test.sh /var/tmp/lexmere-build
        fi
    '
