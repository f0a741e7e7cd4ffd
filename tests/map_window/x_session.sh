# A private X server with a small window manager, for running the program as on a
# desktop. Every wait is bounded; stop_x_session ends only what start_x_session began.
# shellcheck shell=bash

X_SESSION_PIDS=()

# start_x_session [WIDTHxHEIGHT]: sets DISPLAY to a fresh Xvfb with openbox running.
# Xvfb takes the first free display number itself and reports it, so two sessions
# started at the same moment cannot end up on one server.
start_x_session() {
  local geometry="${1:-1600x1200}" numberfile n
  numberfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp -noreset 3>"$numberfile" >/dev/null 2>&1 &
  X_SESSION_PIDS+=($!)
  timeout 15 bash -c "until [ -s '$numberfile' ]; do sleep 0.1; done" ||
    { rm -f "$numberfile"; echo "Xvfb did not start" >&2; return 1; }
  n="$(tr -dc 0-9 <"$numberfile")"
  rm -f "$numberfile"
  export DISPLAY=":$n"
  # Programs started from here show on this server, whatever the tests around chose.
  export QT_QPA_PLATFORM=xcb
  timeout 15 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done' ||
    { echo "Xvfb on $DISPLAY does not answer" >&2; return 1; }
  openbox --sm-disable >/dev/null 2>&1 &
  X_SESSION_PIDS+=($!)
  # The window manager is ready once it has announced itself on the root window.
  timeout 15 bash -c 'until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do sleep 0.1; done' ||
    { echo "openbox did not start" >&2; return 1; }
}

stop_x_session() {
  local pid
  for pid in "${X_SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${X_SESSION_PIDS[@]}"; do
    timeout 5 tail --pid="$pid" -f /dev/null 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
  done
  X_SESSION_PIDS=()
}

# wait_for_window NAME_REGEX SECONDS: prints the id of the first visible window whose
# name matches.
wait_for_window() {
  local name="$1" seconds="$2"
  timeout "$seconds" bash -c "until xdotool search --onlyvisible --name '$name' 2>/dev/null | head -1 | grep .; do sleep 0.1; done"
}
