#!/usr/bin/env bash
# Types real words into the window under Xvfb and measures from each key
# press to the painted result list (lexmere-windowbench). Installs what it
# needs, builds the tree and its database, then runs.
# Usage: tools/windowbench/run.sh [build directory] [lexmere-windowbench options]
#   e.g. tools/windowbench/run.sh build --exe before=/tmp/old/bin/lexmere --runs 5
# The build's own lexmere is always measured, under the label "this".
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
build=${1:-build}
shift || true
lexmere_install_deps xvfb libxtst-dev
lexmere_build "$build"
cmake --build "$build" --target database lexmere-windowbench
xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/bin/lexmere-windowbench" --db "$build/bin/content-all.db" --words tools/windowbench/words.txt \
    --exe "this=$build/bin/lexmere" "$@"
