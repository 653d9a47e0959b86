#!/usr/bin/env bash
# Builds Lexmere and runs its whole test suite.
# Usage: tools/test.sh [build directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
build=${1:-build}
lexmere_build "$build"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
