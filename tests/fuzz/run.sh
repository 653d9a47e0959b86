#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with ASan and UBSan) and runs every one
# of them, side by side, for a fixed time, starting from the seed corpus in
# tests/fuzz/corpus/. What a run adds to the corpus stays in the build
# directory, so later runs continue from it. Prints per target the inputs run
# and the faults found; a fault leaves its input in the build directory and
# makes the script fail.
# Usage: tests/fuzz/run.sh SECONDS [build directory]   (default: build-fuzz)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:?usage: tests/fuzz/run.sh SECONDS [build directory]}
build=$(realpath -m "${2:-$src/build-fuzz}")
targets=(meaning template match page text)

source "$src/tools/deps.sh"
lexmere_install_deps clang libclang-rt-dev

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DLEXMERE_FUZZ=ON -DLEXMERE_SANITIZE=ON -DLEXMERE_BUILD_GUI=OFF -DLEXMERE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 || { cat "$build/fuzz-build.log"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for name in "${targets[@]}"; do
    work="$build/fuzz/$name"
    mkdir -p "$work/corpus"
    rm -f "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$work"/oom-*
    # The page target keeps its database in TMPDIR; one per target.
    TMPDIR="$work" "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -max_len=8192 -dict="$src/tests/fuzz/markup.dict" -artifact_prefix="$work/" -print_final_stats=1 \
        "$work/corpus" "$src/tests/fuzz/corpus/$name" >"$work/log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    name=${targets[i]}
    work="$build/fuzz/$name"
    rc=0
    wait "${pids[i]}" || rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    faults=$(find "$work" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'leak-*' \
        -o -maxdepth 1 -name 'oom-*' | wc -l)
    printf 'fuzz_%-9s %10s inputs in %ss, corpus %s files, faults %s\n' "$name" "${runs:-?}" "$seconds" \
        "$(find "$work/corpus" -type f | wc -l)" "$faults"
    if [ "$rc" -ne 0 ] || [ "$faults" -ne 0 ]; then
        status=1
        grep -m 1 -A 12 -E '^(check failed|==[0-9]+==ERROR|.*runtime error|ALARM|==[0-9]+== ERROR)' "$work/log" | sed 's/^/    /' || true
        find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) \
            -printf '    input kept: %p\n'
        echo "    log: $work/log"
    fi
done
exit "$status"
