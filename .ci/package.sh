#!/usr/bin/env bash
# CI: builds the Debian package and checks it with lintian. With --install
# (inside the Debian 13 chroot, .ci/trixie.sh --package) it also installs it
# with apt, looks a word up and starts the window from the installed files,
# then removes it again.
# Usage: .ci/package.sh [--install] BUILD-DIRECTORY
set -euo pipefail
install=false
if [ "${1:-}" = --install ]; then
    install=true
    shift
fi
build=$(realpath -m "$1")
cd "$(dirname "$0")/.."
source tools/deps.sh
lexmere_install_deps lintian

deb=$(bash tools/package.sh "$build" | tail -n 1)
echo "package.sh: $(basename "$deb"), $(du -m "$deb" | cut -f1) MB, installed $(dpkg-deb -f "$deb" Installed-Size) kB"
echo "package.sh: Depends: $(dpkg-deb -f "$deb" Depends)"

echo "package.sh: lintian $(dpkg-query -W -f='${Version}' lintian)"
# As an ordinary user, as lintian prefers, on a copy that user can read.
check=$(mktemp -d)
chmod 755 "$check"
cp "$deb" "$check/"
runuser -u nobody -- lintian --pedantic --display-info --fail-on error,warning "$check/$(basename "$deb")"
rm -rf "$check"
$install || exit 0

trap 'apt-get -o DPkg::Lock::Timeout=600 purge -y -q lexmere >/dev/null || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "$deb"

# What the package must hold, whatever else the install rules add.
listed=$(dpkg -L lexmere)
for path in /usr/bin/lexmere /usr/bin/lexmere-lookup /usr/share/lexmere/content-all.db \
    /usr/share/applications/org.lexmere.Lexmere.desktop /usr/share/metainfo/org.lexmere.Lexmere.metainfo.xml \
    /usr/share/icons/hicolor/256x256/apps/org.lexmere.Lexmere.png /usr/share/icons/hicolor/16x16/apps/org.lexmere.Lexmere.png \
    /usr/share/icons/hicolor/scalable/apps/org.lexmere.Lexmere.svg /usr/share/man/man1/lexmere.1.gz \
    /usr/share/man/man1/lexmere-lookup.1.gz /usr/share/bash-completion/completions/lexmere-lookup \
    /usr/share/doc/lexmere/copyright; do
    grep -qx "$path" <<<"$listed" || { echo "package.sh: the package lacks $path" >&2; exit 1; }
done

# From / with a bare environment, so only the installed files can answer.
hits=$(cd / && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 lexmere-lookup cat)
head -n 3 <<<"$hits"
grep -q $'^English Dictionary\tcat\t' <<<"$hits" || { echo "package.sh: lexmere-lookup cat found no cat" >&2; exit 1; }

# The window keeps running until it is stopped: a start that fails exits on its own.
home=$(mktemp -d)
status=0
(cd / && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" QT_QPA_PLATFORM=offscreen timeout 5 lexmere) || status=$?
rm -rf "$home"
[ "$status" -eq 124 ] || { echo "package.sh: the installed lexmere exited with $status" >&2; exit 1; }
echo "package.sh: installed, looked up 'cat', the window ran for 5 s"
