#!/usr/bin/env bash
# Installs what is missing, builds Lexmere and its dictionary database, and starts it.
# Usage: tools/start.sh [build directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
lexmere_install_deps
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${LEXMERE_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
cmake --build "$build" --target database
exec "$build/bin/lexmere"
