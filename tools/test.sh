#!/usr/bin/env bash
# Builds Lexmere and runs its whole test suite.
# Usage: tools/test.sh [build directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
lexmere_install_deps
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${LEXMERE_CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
