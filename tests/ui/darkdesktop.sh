#!/usr/bin/env bash
# Runs a command on a dark desktop: a virtual X server of its own, Qt's GTK
# platform theme and GTK's dark Adwaita, so that the toolkit's system palette
# is dark as on such a desktop. Needs Xvfb (package xvfb) and the GTK platform
# theme (qt6-gtk-platformtheme); tools/deps.sh installs both.
# Usage: tests/ui/darkdesktop.sh COMMAND [ARGUMENTS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "darkdesktop.sh: Xvfb is missing (package xvfb)" >&2; exit 2; }

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The first free display from :90 on (xvfb-run's own start at :99 upwards);
# the server writes the number to the file once it accepts clients.
display=
for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$work/ready"
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/ready" 2>"$work/xvfb.log" &
    server=$!
    for _ in $(seq 100); do
        [ -s "$work/ready" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if [ -s "$work/ready" ]; then
        display=$n
        break
    fi
    kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    server=
done
if [ -z "$display" ]; then
    echo "darkdesktop.sh: no virtual X server would start:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi

# NO_AT_BRIDGE: no accessibility bus is looked for, there is none here. The
# suppressions matter only in a sanitizer build: the D-Bus library that the
# platform theme loads keeps an allocation of its own at exit.
here=$(cd "$(dirname "$0")" && pwd)
DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark NO_AT_BRIDGE=1 \
    XDG_RUNTIME_DIR="$work" LSAN_OPTIONS="suppressions=$here/darkdesktop.lsan${LSAN_OPTIONS:+:$LSAN_OPTIONS}" "$@"
