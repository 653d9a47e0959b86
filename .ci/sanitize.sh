#!/usr/bin/env bash
# CI leg: the whole test suite, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (-DLEXMERE_SANITIZE=ON) and run through the same
# test script as the main leg. The real dictionary database is built here by
# the sanitized builder too: it costs about a minute and runs the builder on
# the real Debian sources under the sanitizers, which nothing else does.
# Usage: .ci/sanitize.sh [build directory]   (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}

# Any finding fails the test that made it: leaks, bad initialisation order,
# every kind of undefined behaviour (the build does not recover from them).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
LEXMERE_CMAKE_ARGS="-DLEXMERE_SANITIZE=ON ${LEXMERE_CMAKE_ARGS:-}" bash tools/test.sh "$build"
