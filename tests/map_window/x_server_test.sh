#!/usr/bin/env bash
# The program on a real X server with a window manager, driven by key presses as a
# person would: a map drawn in the window must show the same pixels as the headless
# renderer's, Exit must end a drawing at once, and without an elevation file only the
# missing-file message may appear.
# Usage: x_server_test.sh QUORVEL WINDOW_TEST_TOOL [QUORVEL_RENDER]
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="${3:+$(realpath -m "$3")}"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
# start_program FOLDER: runs the program there, in the background, without waiting for
# its window.
start_program() {
  (cd "$1" && exec "$QUORVEL") >"$WORK/program.log" 2>&1 &
  PROGRAM_PID=$!
}

# wait_program_exit SECONDS: the program's exit status, once it has ended.
wait_program_exit() {
  timeout "$1" tail --pid="$PROGRAM_PID" -f /dev/null || return 124
  local status=0
  wait "$PROGRAM_PID" || status=$?
  PROGRAM_PID=""
  return "$status"
}

# exit_by_menu WHEN: File, Exit ends the program cleanly within 3 seconds.
exit_by_menu() {
  open_menu alt+f
  key x
  local status=0
  wait_program_exit 3 || status=$?
  [ "$status" -ne 124 ] || fail "Exit did not end the program within 3 seconds $1"
  [ "$status" -eq 0 ] || fail "the program ended with status $status $1"
}

command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v openbox >/dev/null &&
  command -v import >/dev/null && command -v tesseract >/dev/null ||
  fail "needs xvfb, openbox, xdotool, imagemagick and tesseract-ocr"
start_x_session 1280x1024 || fail "no X session"

echo "--- no elevation file: the message box alone"
mkdir "$WORK/empty"
start_program "$WORK/empty"
box="$(wait_for_window '^Missing ETOPO5 file$' 20)" || fail "no missing-file message"
if xdotool search --name '^Quorvel - v' >/dev/null 2>&1; then fail "a main window was shown"; fi
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
key Return
wait_program_exit 10 || [ $? -ne 124 ] || fail "the program did not end after the message"

echo "--- a map drawn with key presses"
mkdir "$WORK/map"
"$TOOL" write "$WORK/map/etopo5.raw"
start_program "$WORK/map"
window="$(wait_for_window '^Quorvel - v 0\.25  -  Reading data from etopo5\.raw$' 20)" ||
  fail "no main window with the expected caption"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ || fail "not maximised"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# World Map Type, second entry: centre meridian 0; then Colour Scheme, Olive relief +
# bathymetry, which draws at once.
open_menu alt+w
choose Down Return
open_menu alt+c
choose o
if [ -x "$RENDER" ]; then
  "$RENDER" --size 1024x512 --centre 0 --scheme 5 --output "$WORK/reference.png" \
    "$WORK/map/etopo5.raw" >/dev/null || fail "quorvel-render failed"
else
  "$TOOL" render "$WORK/map/etopo5.raw" "$WORK/reference.png" 1024 1 5 || fail "reference failed"
fi
# find_map REFERENCE: where the window shows the picture, once it does.
find_map() {
  local at
  for _ in $(seq 1 60); do
    timeout 20 import -window "$window" "$WORK/shot.png" 2>/dev/null || true
    if at="$("$TOOL" find "$WORK/shot.png" "$1")"; then echo "$at"; return 0; fi
    sleep 0.5  # between screenshots; the loop is bounded
  done
  return 1
}
found="$(find_map "$WORK/reference.png")" || fail "the window does not show the map"
echo "map found at $found in the window"

echo "--- Shaded Relief, by its access key, shades the map as quorvel-render --shade, and unshades it"
if [ -x "$RENDER" ]; then
  "$RENDER" --size 1024x512 --centre 0 --scheme 5 --shade --output "$WORK/shaded.png" \
    "$WORK/map/etopo5.raw" >/dev/null || fail "quorvel-render --shade failed"
  open_menu alt+c
  choose r
  shaded_at="$(find_map "$WORK/shaded.png")" || fail "the window does not show the shaded map"
  [ "$shaded_at" = "$found" ] || fail "the shaded map is at $shaded_at, the plain one was at $found"
  echo "shaded map found at $shaded_at"
  open_menu alt+c
  choose r
  find_map "$WORK/reference.png" >/dev/null || fail "Shaded Relief chosen again does not draw the plain map"
fi

echo "--- the position and height under the pointer"
read -r map_x map_y <<<"$found"
expected="$("$TOOL" readout "$WORK/map/etopo5.raw" 1024 1 300 200)" || fail "no reading for the pixel"
height="$(grep -Eo -- '-?[0-9]+ m$' <<<"$expected" | tr -d ' m-')"
latitude="$(grep -Eo '^[0-9]+' <<<"$expected")"
xdotool mousemove --window "$window" $((map_x + 300)) $((map_y + 200))
tip_reads() { tooltip_text "$WORK/tip.txt" && grep -q "$height" "$WORK/tip.txt" && grep -q "^$latitude" "$WORK/tip.txt"; }
wait_until 15 tip_reads || fail "the pointer's readout '$expected' was not seen; read: $(cat "$WORK/tip.txt" 2>/dev/null)"
echo "readout seen: $(head -1 "$WORK/tip.txt")"
# Off the map the readout goes. It is a small window of the program's own, which the
# menus' check would take for an open menu: the keys for the next menu would then go
# out before it has opened.
xdotool mousemove 0 0
wait_until 10 no_menu_open || fail "the readout stayed after the pointer left the map"

echo "--- Exit during a drawing of the largest map"
open_menu alt+m
choose Down Down Down Down Down Return
# Slowed down, the drawing lasts long enough for Exit to come while the progress shows
# less than 100%, which is read off the screen before Exit is pressed.
throttle "$PROGRAM_PID"
key alt+d
below_100() { strip_text "$window" "$WORK/strip.png" | tee "$WORK/strip.txt" | grep -Eq '(^|[^0-9])[0-9]{1,2} ?% completed'; }
wait_until 30 below_100 || fail "no progress below 100% seen; last read: $(cat "$WORK/strip.txt")"
echo "exit at $(grep -Eo '[0-9]+ ?% completed' "$WORK/strip.txt" | head -1)"
exit_by_menu "during the drawing"

echo "--- a FIFO in place of the elevation file after start-up"
mkdir "$WORK/fifo"
"$TOOL" write "$WORK/fifo/etopo5.raw"
start_program "$WORK/fifo"
window="$(wait_for_window '^Quorvel - v' 20)" || fail "no main window"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"
rm "$WORK/fifo/etopo5.raw"
mkfifo "$WORK/fifo/etopo5.raw"
# The drawing is refused at once with the reason in a box; nothing waits for a writer.
key alt+d
box="$(wait_for_window '^Quorvel$' 10)" || fail "no error box for the FIFO"
timeout 10 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Quorvel\$' >/dev/null 2>&1" || fail "the error box stayed"
timeout 10 xdotool windowactivate --sync "$window" || fail "the window no longer answers"
exit_by_menu "after the FIFO"

echo "--- a GeoTIFF named etopo5.tif: Display Map refuses it in a box, and draws nothing"
mkdir "$WORK/tif"
printf 'II*\0\010\0\0\0' >"$WORK/tif/etopo5.tif"
truncate -s 18662408 "$WORK/tif/etopo5.tif"  # 4320 x 2160 16-bit heights behind the header
start_program "$WORK/tif"
window="$(wait_for_window '^Quorvel - v 0\.25  -  Reading data from etopo5\.tif$' 20)" || fail "no main window"
timeout 10 xdotool windowactivate --sync "$window" || fail "cannot activate the window"
# picture_area SHOT: the part of the window where the map would be drawn.
picture_area() { timeout 20 import -window "$window" -crop 800x300+0+100 +repage "$1"; }
picture_area "$WORK/tif-before.png" || fail "no screenshot"
key alt+d
box="$(wait_for_window '^Quorvel$' 10)" || fail "no error box for the GeoTIFF"
# The OCR may read the 5 of "etopo5" as an S.
box_reads() {
  timeout 20 import -window "$box" "$WORK/box.png" 2>/dev/null &&
    tesseract "$WORK/box.png" - 2>/dev/null | tr '\n' ' ' | tee "$WORK/box.txt" | grep -Eq 'etopo[5S]\.tif is 18662408 bytes long, not the 18666720 bytes'
}
wait_until 15 box_reads || fail "the box does not name the file and its length; read: $(cat "$WORK/box.txt")"
timeout 10 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Quorvel\$' >/dev/null 2>&1" || fail "the error box stayed"
picture_area "$WORK/tif-after.png" || fail "no screenshot"
differing="$(compare -metric AE "$WORK/tif-before.png" "$WORK/tif-after.png" null: 2>&1 || true)"
[ "$differing" = "0" ] || fail "$differing pixels of the picture changed: the file was drawn"
exit_by_menu "after the GeoTIFF"
echo "PASS"
