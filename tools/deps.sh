#!/usr/bin/env bash
# Installs the Debian packages Lexmere needs to build, to build its database
# and to run its tests, and builds it. Sourced by start.sh and test.sh; says
# what it installs.
set -euo pipefail

LEXMERE_PACKAGES=(
    # build
    cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev fonts-noto-core
    # dictionary sources for the database
    # (dict-gcide brings Debian's dictd server along; neither the build nor Lexmere runs it)
    wordnet-base dict-freedict-eng-bul dict-gcide bgoffice-computer-terms hunspell-bg wbulgarian mythes-bg festlex-cmu
    libhunspell-dev libespeak-ng-dev wamerican zlib1g-dev
    # the window's speaker
    libasound2-dev
    # the text of WordNet's verb frames is in its library
    wordnet-dev
    # tests: validators of the desktop entry and the AppStream metainfo; the completion's loader
    appstream desktop-file-utils bash-completion
    # tests: a dark desktop (Qt's GTK platform theme), a private session bus, gdbus,
    # and an X server with a selection
    xvfb xauth qt6-gtk-platformtheme dbus libglib2.0-bin xclip
    # tests: the accessibility bus that Qt's AT-SPI bridge talks to
    at-spi2-core
)

lexmere_install_deps() {
    local missing=() pkg
    for pkg in "${LEXMERE_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "Installing with apt-get: ${missing[*]}"
    # Another install may hold the package lock for a while: wait for it rather than fail.
    local wait=(-o DPkg::Lock::Timeout=600)
    # The lock timeout does not cover the package lists that "update" writes: retry it.
    local try
    for try in $(seq 20); do
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" update -q && break
        [ "$try" -eq 20 ] && return 1
        echo "apt-get update failed (another update may hold the lists lock); retrying in 15 s"
        sleep 15
    done
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
}

# Installs what is missing, then configures and builds the tree in directory $1.
lexmere_build() {
    lexmere_install_deps
    # LEXMERE_CMAKE_ARGS: extra configure arguments, split on spaces.
    # shellcheck disable=SC2086
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${LEXMERE_CMAKE_ARGS:-}
    cmake --build "$1" -j"$(nproc)"
}
