#!/usr/bin/env bash
# Runs a command where a screen reader would find it: a virtual X server, a
# session bus of its own with the accessibility bus started on it, and Qt's
# AT-SPI bridge switched on, as Orca switches it on. Needs xvfb, dbus,
# libglib2.0-bin (gdbus) and at-spi2-core; tools/deps.sh installs them.
# Usage: tests/ui/atspi.sh COMMAND [ARGUMENTS...]
set -euo pipefail
for tool in xvfb-run dbus-run-session gdbus; do
    command -v "$tool" >/dev/null || { echo "atspi.sh: $tool is missing" >&2; exit 2; }
done
exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
    # The bridge looks for the accessibility bus only when it starts; the
    # bus is started on demand, so ask for it first.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress >/dev/null || { echo "atspi.sh: no accessibility bus (at-spi2-core)" >&2; exit 2; }
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$@"' atspi "$@"
