#!/usr/bin/env bash
# Takes screenshots of the window under Xvfb, light and dark: the start page, a
# hit list with a selected row, a word page, a long elided hit and the licence page;
# then light and dark again on a dark desktop (Qt's GTK platform theme with GTK's
# dark Adwaita), files named dark-desktop-*.
# Needs xvfb (xvfb-run), xdotool, imagemagick (import) and qt6-gtk-platformtheme.
# Usage: tests/ui/screenshots.sh [build directory] [output directory]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-screenshots}" && cd "${2:-screenshots}" && pwd)
for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/lexmere_ui_testdb" "$work" >/dev/null

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
build=$1 out=$2 work=$3 theme=$4 accent=$5 prefix=${6:-}
export XDG_CONFIG_HOME=$work/config-$prefix$theme LEXMERE_DB=$work/content-all.db
mkdir -p "$XDG_CONFIG_HOME/lexmere.org"
printf '[General]\ntheme=%s\naccent=%s\n' "$theme" "$accent" >"$XDG_CONFIG_HOME/lexmere.org/Lexmere.conf"
"$build/bin/lexmere" >"$work/$prefix$theme.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --name "Lexmere for PC" | head -1)
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool windowfocus --sync "$wid"
sleep 1
shot() { sleep 0.7; import -window "$wid" "$out/$prefix$theme-$1.png"; }
shot start
xdotool type --delay 50 "ca"; xdotool key Return Down; shot hits
xdotool key Return; shot word
xdotool key Escape ctrl+a; xdotool type --delay 40 "pneu"; shot long
xdotool key BackSpace BackSpace BackSpace BackSpace; sleep 0.7
xdotool mousemove --window "$wid" 370 255 click 1; shot licence
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 800x600x24" "$work/session.sh" "$build" "$out" "$work" light Crimson
xvfb-run -a -s "-screen 0 800x600x24" "$work/session.sh" "$build" "$out" "$work" dark Azure
for theme in light dark; do
    xvfb-run -a -s "-screen 0 800x600x24" env QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark NO_AT_BRIDGE=1 \
        "$work/session.sh" "$build" "$out" "$work" "$theme" Crimson dark-desktop-
done
ls "$out"
