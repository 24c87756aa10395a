#!/usr/bin/env bash
# Runs the tests of the keyboard focus across dialogs under a real window manager:
# Xvfb and openbox of their own. Skips (77) only where these are not installed.
set -euo pipefail
tests=$1
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIPPED: $1 (bash scripts/setup.sh --tests installs it)"; exit 77; }
command -v openbox > /dev/null || skip "openbox (Debian package openbox) is not installed"

work=$(mktemp -d)
source "$here/x_session.sh"
trap 'end_session; rm -rf "$work"' EXIT
start_display
start_window_manager
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=xcb timeout 120 "$tests" --gtest_filter='UnderWindowManager.*' 2>&1 |
  grep -v 'propagateSizeHints'
exit "${PIPESTATUS[0]}"
