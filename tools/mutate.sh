#!/usr/bin/env bash
# Mutation testing by hand: changes one line of product code at a time,
# rebuilds, runs the tests named for it and says whether they noticed. Each
# file is put back as it was after its mutant, whatever happens.
#
# Usage: tools/mutate.sh [-b BUILD] LIST
#   LIST holds one mutant a line: FILE @@ OLD @@ NEW @@ TESTS
#   OLD is text that occurs on exactly one line of FILE and is replaced there
#   by NEW; TESTS is a ctest -R expression. Blank lines and # comments are
#   skipped. BUILD is a configured build directory (default: build).
# Prints one line per mutant: killed (with the tests that failed), survived,
# no build, or bad (OLD not on exactly one line).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
build=build
if [ "${1:-}" = -b ]; then
    build=$2
    shift 2
fi
list=${1:?usage: tools/mutate.sh [-b BUILD] LIST}
log=$(mktemp -d)
pending=
# An interrupted run leaves no mutant behind either.
trap 'if [ -n "$pending" ]; then cp "$log/original" "$pending"; touch "$pending"; fi; rm -rf "$log"' EXIT
trap 'exit 130' INT TERM

while IFS= read -r entry; do
    case "$entry" in '' | '#'*) continue ;; esac
    file=${entry%% @@ *}; rest=${entry#* @@ }
    old=${rest%% @@ *}; rest=${rest#* @@ }
    new=${rest%% @@ *}; tests=${rest#* @@ }
    lines=$(grep -nF -- "$old" "$file" | cut -d: -f1)
    if [ "$(printf '%s\n' "$lines" | grep -c .)" != 1 ]; then
        echo "bad       $file: '$old' is not on exactly one line"
        continue
    fi
    cp -p "$file" "$log/original"
    pending=$file
    OLD=$old NEW=$new L=$lines perl -i -pe \
        'if ($. == $ENV{L}) { my $o = quotemeta($ENV{OLD}); my $n = $ENV{NEW}; s/$o/$n/ }' "$file"
    what="$file:$lines [$old -> $new]"
    if ! cmake --build "$build" -j"$(nproc)" < /dev/null > "$log/build" 2>&1; then
        echo "no build  $what"
    elif QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -R "$tests" -j"$(nproc)" --timeout 300 \
        < /dev/null > "$log/test" 2>&1; then
        echo "SURVIVED  $what"
    else
        failed=$(sed -nE 's/.*#[0-9]+: ([A-Za-z0-9_]+) .*\*\*\*.*/\1/p' "$log/test" | sort -u | tr '\n' ' ')
        echo "killed    $what by ${failed:-(see ctest)}"
    fi
    # Back as it was, but newer than its objects, so that the next build
    # compiles it again.
    cp "$log/original" "$file"
    touch "$file"
    pending=
done < "$list"
cmake --build "$build" -j"$(nproc)" < /dev/null > /dev/null 2>&1 || true
