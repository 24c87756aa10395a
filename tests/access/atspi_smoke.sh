#!/usr/bin/env bash
# Reads the main window the way a screen reader does: over AT-SPI, on a display and
# session bus of its own; then walks every window with real keys and checks what is
# announced. Skips (77) only where these cannot run.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIPPED: $1 (bash scripts/setup.sh --tests installs it)"; exit 77; }
command -v dbus-run-session > /dev/null || skip "dbus-run-session (Debian package dbus) is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the AT-SPI bus (Debian package at-spi2-core) is not installed"
# The Debian package is for the system's Python, whatever python3 comes first in PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2> /dev/null || skip "pyatspi (Debian package python3-pyatspi) is not installed"

work=$(mktemp -d)
source "$here/x_session.sh"
trap 'end_session; rm -rf "$work"' EXIT
start_display
# Only a window manager makes the window active, so that its focus can be read.
if command -v openbox > /dev/null; then
  start_window_manager
else
  echo "note: openbox is not installed; the focus at start is not checked"
fi

# The program runs from a copy, so its settings file lands in the temporary folder.
cp "$program" "$work/tessarin"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The walk through every window by keyboard needs the window manager and xdotool, and a
# collection with entries; the import window reads a small table; the statistics window
# is read on a collection of known figures.
walk=yes
command -v openbox > /dev/null || walk="openbox is not installed"
command -v xdotool > /dev/null || walk="xdotool (Debian package xdotool) is not installed"
[ "$walk" = yes ] || echo "note: $walk; the windows are not walked by keyboard"
cp "$here/../../examples/sammlung.tsl" "$work/sammlung.tsl"
printf 'Titel;Genre\nAlien;Science Fiction\n' > "$work/liste.csv"
"$python" "$here/read_statistics.py" --write "$work/figuren.tsl"
timeout 220 dbus-run-session -- bash -c '
  set -eu
  /usr/libexec/at-spi-bus-launcher --launch-immediately > "$1/bus.log" 2>&1 &
  bus=$!
  run() {  # the program with the given arguments, read by the given script
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 "$1/tessarin" $5 > "$1/program.log" 2>&1 &
    app=$!
    status=0
    timeout "$4" "$3" "$2/$6" $7 || status=$?
    kill "$app" 2> /dev/null || true
    wait "$app" 2> /dev/null || true
    [ "$status" -eq 0 ] || { echo "--- program:"; cat "$1/program.log"; echo "--- bus:"; cat "$1/bus.log"; }
    return "$status"
  }
  status=0
  run "$1" "$2" "$3" 60 "" read_main_window.py "" || status=$?
  if [ "$status" -eq 0 ] && [ "$4" = yes ]; then
    run "$1" "$2" "$3" 150 "$1/sammlung.tsl" walk_windows.py "$1/liste.csv" || status=$?
  fi
  if [ "$status" -eq 0 ] && [ "$4" = yes ]; then
    run "$1" "$2" "$3" 60 "$1/figuren.tsl" read_statistics.py "" || status=$?
  fi
  kill "$bus" 2> /dev/null || true
  exit "$status"
' bash "$work" "$here" "$python" "$walk"
