#!/usr/bin/env bash
# Runs lexmere-speechbench under Xvfb on the real database.
# Usage: tools/speechbench/run.sh [build directory] [--runs N] [WORD...]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
cmake --build "$build" --target database lexmere-speechbench
LEXMERE_DB="$build/bin/content-all.db" xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/lexmere-speechbench" "$@"
