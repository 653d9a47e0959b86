#!/usr/bin/env bash
# Installs what is missing, builds Lexmere and its dictionary database, and starts it.
# Usage: tools/start.sh [build directory]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
build=${1:-build}
lexmere_build "$build"
cmake --build "$build" --target database
exec "$build/bin/lexmere"
