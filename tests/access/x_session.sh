# Sourced by the tests that need a display: starts Xvfb on a free display number and,
# where installed, openbox on it; both end with the test. Sets DISPLAY, and
# TESSARIN_WINDOW_MANAGER when a window manager runs. Needs $work and the skip function.

session_pids=()
end_session() {
  for pid in "${session_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}

start_display() {
  command -v Xvfb > /dev/null || skip "Xvfb (Debian package xvfb) is not installed"
  # Xvfb picks a free number and writes it to the file.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
  session_pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

start_window_manager() {
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  session_pids+=($!)
  # Windows shown before the window manager runs are never managed: wait until it
  # answers for the desktop (a busy machine may take a while).
  if command -v xdotool > /dev/null; then
    for _ in $(seq 200); do xdotool get_num_desktops > /dev/null 2>&1 && break; sleep 0.05; done
  fi
  export TESSARIN_WINDOW_MANAGER=openbox
}
