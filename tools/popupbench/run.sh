#!/usr/bin/env bash
# The popup: from the command (lexmere --popup WORD) to the popup's page
# painted on the screen, with a window already running (the running
# instance shows it) and from cold (no instance). Runs under Xvfb with a
# private session bus; the popup writes the wall clock of its first painting
# to its standard error when LEXMERE_TRACE_POPUP is set.
# Usage: tools/popupbench/run.sh [build directory] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
source tools/deps.sh
lexmere_install_deps xvfb dbus xdotool python3
cmake --build "$build" --target database lexmere >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
build=$1 work=$2 runs=$3
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data LEXMERE_DB=$build/bin/content-all.db
export LEXMERE_TRACE_POPUP=1
words=(house dictionary cat water light table котка book)
painted() { grep -c 'popup painted' "$1" 2>/dev/null || true; }
last() { grep 'popup painted' "$1" | tail -1 | awk '{print $4}'; }
# The pointer somewhere in the middle, as on a desktop.
xdotool mousemove 400 300

# Warm: one running window serves every popup.
"$build/bin/lexmere" 2>"$work/warm.log" &
window=$!
xdotool search --sync --name "Lexmere for PC" >/dev/null
sleep 1
for i in $(seq "$runs"); do
    word=${words[$((i % ${#words[@]}))]}
    before=$(painted "$work/warm.log")
    start=$(date +%s%N)
    "$build/bin/lexmere" --popup "$word"
    for _ in $(seq 400); do [ "$(painted "$work/warm.log")" -gt "$before" ] && break; sleep 0.005; done
    echo "warm $(( ($(last "$work/warm.log") - start) / 1000 ))"
    xdotool key Escape
    sleep 0.3
done
kill "$window"; wait "$window" 2>/dev/null || true

# Cold: a new process each time, which opens the database itself.
for i in $(seq "$runs"); do
    word=${words[$((i % ${#words[@]}))]}
    start=$(date +%s%N)
    "$build/bin/lexmere" --popup "$word" 2>"$work/cold.log" &
    cold=$!
    for _ in $(seq 800); do [ "$(painted "$work/cold.log")" -gt 0 ] && break; sleep 0.005; done
    echo "cold $(( ($(last "$work/cold.log") - start) / 1000 ))"
    kill "$cold"; wait "$cold" 2>/dev/null || true
    sleep 0.2
done
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$work/session.sh" "$build" "$work" "$runs" 2>/dev/null \
    | python3 -c '
import statistics, sys
times = {}
for line in sys.stdin:
    kind, us = line.split()
    times.setdefault(kind, []).append(int(us) / 1000)
for kind, values in times.items():
    values.sort()
    p90 = values[min(len(values) - 1, round(0.9 * (len(values) - 1)))]
    print(f"popup {kind}: {len(values)} runs, median {statistics.median(values):.1f} ms, "
          f"p90 {p90:.1f} ms, min {values[0]:.1f} ms, max {values[-1]:.1f} ms")
'
