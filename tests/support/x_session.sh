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

# wait_until SECONDS COMMAND...: runs the command every tenth of a second until it
# succeeds; fails when it has not within the time.
wait_until() {
  local seconds="$1" deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# open_menus: "x y width height" of each menu the program has open.
open_menus() {
  local id
  xwininfo -root -children | awk '/"Quorvel": \("quorvel"/ { print $1 }' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable &&
      xwininfo -id "$id" | awk '/Absolute upper-left X|Absolute upper-left Y|Width|Height/ { printf "%s ", $NF } END { print "" }'
  done
}
menu_open() { [ -n "$(open_menus)" ]; }
no_menu_open() { [ -z "$(open_menus)" ]; }

# bar_end SCREENSHOT [X]: where the menu bar's rows end in a screenshot of the program's
# window. The bar is grey; it ends at the first pixel down the column at X (0 unless
# given) that is not.
bar_end() {
  convert "$1" -crop "1x300+${2:-0}+0" -depth 8 "txt:$1.edge" &&
    awk -F'[(),: ]+' 'NR > 1 && !($3 == $4 && $4 == $5) { print $2; found = 1; exit } END { exit !found }' "$1.edge"
}

# frame_at WINDOW: the top-left corner of the window's frame on the screen.
frame_at() {
  local x y extents
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $NF }')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $NF }')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  set -- $extents
  echo "$((x - $1)) $((y - $3))"
}

# tooltip_text FILE: what tesseract reads, enlarged, in a tooltip the program shows (a
# small window of its own), into FILE; fails when none is shown.
tooltip_text() {
  local id
  for id in $(xdotool search --onlyvisible --class quorvel 2>/dev/null); do
    [ "$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')" -lt 80 ] || continue
    timeout 20 import -window "$id" "$1.png" 2>/dev/null &&
      timeout 20 convert "$1.png" -colorspace Gray -resize 300% -bordercolor white -border 20 "$1.png" &&
      timeout 20 tesseract "$1.png" - --psm 7 2>/dev/null >"$1" && return 0
  done
  return 1
}

# strip_text WINDOW FILE: the text tesseract reads in the window's menu bar, however
# many rows it has, from a screenshot enlarged three times.
strip_text() {
  local window="$1" file="$2" rows
  timeout 20 import -window "$window" "$file" 2>/dev/null || return 1
  rows=$(bar_end "$file") || return 1
  [ "$rows" -gt 0 ] || return 1
  timeout 20 convert "$file" -crop "100%x${rows}+0+0" +repage -scale 300% \
    -bordercolor '#EFEFEF' -border 30 "$file" &&
    timeout 20 tesseract "$file" - --psm 6 2>/dev/null
}

# progress_reads WINDOW FILE REGEX: the menu bar shows progress matching the regex.
progress_reads() { strip_text "$1" "$2" | grep -Eq "$3"; }

# throttle PID: lets the process run 3 ms in every 100 until unthrottle, so that a
# drawing lasts long enough to be caught in the middle.
throttle() {
  (while kill -STOP "$1" 2>/dev/null; do sleep 0.097; kill -CONT "$1" 2>/dev/null || break; sleep 0.003; done) &
  THROTTLE_PID=$!
}
unthrottle() {
  [ -n "${THROTTLE_PID:-}" ] || return 0
  kill "$THROTTLE_PID" 2>/dev/null || true
  wait "$THROTTLE_PID" 2>/dev/null || true
  THROTTLE_PID=""
  kill -CONT "$1" 2>/dev/null || true
}

# fail MESSAGE: the test fails, leaving its last screenshot and menu bar read in /tmp
# for a look, and showing what the program said.
fail() {
  local name copy
  echo "FAIL: $*" >&2
  name="$(basename "$0" .sh)"
  for copy in shot strip; do
    [ -f "$WORK/$copy.png" ] && cp "$WORK/$copy.png" "/tmp/quorvel-$name-$copy.png" 2>/dev/null &&
      echo "  last $copy: /tmp/quorvel-$name-$copy.png" >&2
  done
  [ -f "$WORK/program.log" ] && sed 's/^/  program: /' "$WORK/program.log" >&2
  exit 1
}

# need_tools TOOL...: the test fails unless every tool it drives the session with is
# installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "needs $tool"
  done
}

# start_program [ENV...]: the program started in WORK with the environment given, its
# window in WINDOW, active and maximised.
start_program() {
  (cd "$WORK" && exec env "$@" "$QUORVEL") >"$WORK/program.log" 2>&1 &
  PROGRAM_PID=$!
  WINDOW="$(wait_for_window '^Quorvel - v' 20)" || fail "no main window"
  timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || fail "cannot activate the window"
  wait_until 10 bash -c "xprop -id $WINDOW _NET_WM_STATE | grep -q MAXIMIZED_HORZ" || fail "not maximised"
}
stop_program() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null || kill -9 "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=""
}

# Keys to the active window; open_menu KEY: an access key that opens one menu; choose
# KEYS...: keys in an open menu that end with a choice, closing it.
key() { xdotool key --clearmodifiers "$@"; }
open_menu() { key "$1"; wait_until 5 menu_open || fail "$1 opened no menu"; }
close_menus() { key Escape; wait_until 5 no_menu_open || fail "a menu stayed open"; }
choose() { key "$@"; wait_until 5 no_menu_open || fail "the menu did not close after $*"; }

# The size of WINDOW, its menu bar and client area; drawing_done: its menu bar shows the
# end of a drawing.
client_size() { xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
drawing_done() { progress_reads "$WINDOW" "$WORK/strip.png" '100% completed'; }

# begin_x_test: a scratch folder in WORK, and on exit the program in PROGRAM_PID, the X
# session and the folder all ended, whatever way the test ends.
begin_x_test() {
  WORK="$(mktemp -d)"
  PROGRAM_PID=""
  trap end_x_test EXIT
}
end_x_test() {
  [ -n "$PROGRAM_PID" ] && unthrottle "$PROGRAM_PID"
  [ -n "$PROGRAM_PID" ] && kill -9 "$PROGRAM_PID" 2>/dev/null || true
  stop_x_session
  rm -rf "$WORK"
}
