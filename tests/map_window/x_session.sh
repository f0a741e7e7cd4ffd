# A private X server with a small window manager, for running the program as on a
# desktop. Every wait is bounded; stop_x_session ends only what start_x_session began.
# shellcheck shell=bash

X_SESSION_PIDS=()

# The first display number with neither a lock file nor a socket.
free_display_number() {
  local n
  for n in $(seq 90 299); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

# start_x_session [WIDTHxHEIGHT]: sets DISPLAY to a fresh Xvfb with openbox running.
start_x_session() {
  local geometry="${1:-1600x1200}" n tries
  for tries in 1 2 3; do
    n="$(free_display_number)" || { echo "no free X display number" >&2; return 1; }
    Xvfb ":$n" -screen 0 "${geometry}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    X_SESSION_PIDS+=($!)
    export DISPLAY=":$n"
    if timeout 15 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done'; then
      break
    fi
    kill "${X_SESSION_PIDS[-1]}" 2>/dev/null || true
    unset 'X_SESSION_PIDS[-1]'
    [ "$tries" -eq 3 ] && { echo "Xvfb did not start" >&2; return 1; }
  done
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
