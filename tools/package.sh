#!/usr/bin/env bash
# Builds the Debian package lexmere_<version>_<arch>.deb: the application, the
# lookup tool, the dictionary database and everything else the install rules
# install, with Debian's hardening flags and dependencies from dpkg-shlibdeps.
# Usage: tools/package.sh [build directory]   (default: build-package)
# Prints the path of the package on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
build=$(realpath -m "${1:-build-package}")
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: how CPack finds the binaries.
lexmere_install_deps dpkg-dev file

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# No development path: the packaged programs find only the installed database.
# The prefix is the package's, for any path a file is configured with. The
# build directory is mapped away like the source tree, so that no path of the
# build machine ends up in the programs.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DLEXMERE_BUILD_TESTS=OFF -DLEXMERE_DEV_DB_PATH= \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build=." \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target database
rm -f "$build"/lexmere_*.deb
# The files in the package carry the time of the latest changelog entry, not
# the time of the build.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$build/packaging/changelog" -STimestamp)}
(cd "$build" && cpack -G DEB)
ls "$build"/lexmere_*.deb
