#!/usr/bin/env bash
# The map and the windows within reach, on a real X server with a window manager, driven
# by keys, the wheel and the mouse as a person would, every step checked by what it
# did: where the map stands on the screen against the picture the drawing makes, the
# windows' frames against the screen, the pointer's readout on a screen scaled by two.
# Usage: reach_xvfb.sh QUORVEL WINDOW_TEST_TOOL QUORVEL_RENDER
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="$(realpath "$3")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
need_tools xdotool Xvfb openbox import convert tesseract xwininfo xprop

"$TOOL" write "$WORK/etopo5.raw"
for size in 640x320 1024x512 4320x2160; do
  timeout 60 env QT_QPA_PLATFORM=offscreen "$RENDER" --size "$size" --scheme 0 --output "$WORK/map${size%x*}.png" \
    "$WORK/etopo5.raw" >/dev/null || fail "quorvel-render failed"
done

activate() { timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || fail "cannot activate the window"; }
shot() { timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null; }
# draw SIZE_KEYS...: Map Size by its keys, then Display Map, to the end of the drawing.
draw() {
  open_menu alt+m
  choose "$@"
  key alt+d
  wait_until 60 drawing_done || fail "the drawing after Map Size $* did not end"
}
# shows_map MAP: the whole map at the client area's top-left corner, below the menu bar.
shows_map() { shot && "$TOOL" find "$WORK/shot.png" "$1"; }
# map_at X Y REACH: the 4320 map's column and row seen at the window's pixel 40, 200,
# looked for within REACH of X, Y.
map_at() { shot && "$TOOL" locate "$WORK/shot.png" "$WORK/map4320.png" 40 200 160 "$@"; }
# client_top: where the client area starts below the menu bar's rows, in the window.
client_top() { shot && bar_end "$WORK/shot.png"; }
# frame_fits WINDOW: the window's frame, as the window manager reports it, lies on the
# screen.
frame_fits() {
  local x y w h extents
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ -n "$extents" ] || return 1
  set -- $extents
  FRAME="$((x - $1)) $((y - $3)) $((w + $1 + $2))x$((h + $3 + $4))"
  [ $((x - $1)) -ge 0 ] && [ $((y - $3)) -ge 0 ] &&
    [ $((x + w + $2)) -le "$SCREEN_W" ] && [ $((y + h + $4)) -le "$SCREEN_H" ]
}
restore() {  # a double click on the title bar, as openbox takes it, restores the window
  xdotool mousemove 300 8 click --repeat 2 --delay 80 1
  wait_until 10 bash -c "! xprop -id $WINDOW _NET_WM_STATE | grep -q MAXIMIZED" || fail "the window was not restored"
}

echo "--- 1280x1024: the largest map, scroll bars just shown"
SCREEN_W=1280 SCREEN_H=1024
start_x_session "${SCREEN_W}x${SCREEN_H}" || fail "no X session"
start_program
draw Up Return
read -r width height < <(client_size)
top=$(client_top)
row=$((200 - top))
map_at 40 "$row" 0 >/dev/null || fail "the map does not start at the client area's corner"

echo "--- the first drag of a thumb moves the map by its share of the bar"
# The thumb starts at the horizontal bar's left end, after its arrow.
xdotool mousemove --window "$WINDOW" 30 $((height - 9)) mousedown 1 mousemove --window "$WINDOW" 130 $((height - 9)) mouseup 1
# 100 of the track's 1229 pixels, less the thumb's 220, is 454 of its 4586 units: 303 pixels.
moved_by() { read -r c _ < <(map_at "$1" "$row" 20) && DRAGGED=$((c - 40)); }
wait_until 10 moved_by 343 || fail "the first drag did not move the map by about 303 pixels"
echo "dragged 100 pixels: the map moved $DRAGGED"
key Home  # the bar has the focus now

echo "--- the wheel over the map: down, up, with Shift and sideways"
wheel_case() {  # wheel_case BUTTON MODIFIER COLUMN ROW: one notch, then the map's corner
  xdotool mousemove --window "$WINDOW" 600 400
  if [ -n "$2" ]; then xdotool keydown "$2" click "$1" keyup "$2"; else xdotool click "$1"; fi
  wait_until 10 map_at "$3" "$4" 0 || fail "wheel button $1 ${2:-} did not show column $3, row $4"
}
wheel_case 5 "" 40 $((row + 200))
wheel_case 4 "" 40 "$row"
wheel_case 5 shift 240 "$row"
wheel_case 6 "" 40 "$row"
wheel_case 7 "" 240 "$row"
wheel_case 6 "" 40 "$row"
echo "each notch moved the map 200 pixels its way"

echo "--- a scroll bar with the focus shows it"
thumb_blue() {  # thumb_blue X Y: the pixel there has the selection's blue
  shot && convert "$WORK/shot.png" -crop "1x1+$1+$2" -depth 8 txt:"$WORK/pixel.txt" &&
    awk -F'[(),]+' 'NR == 2 { exit !($5 > $3 + 60) }' "$WORK/pixel.txt"
}
focus_h=0 focus_v=0
thumb_blue 40 $((height - 9)) && focus_h=1
thumb_blue $((width - 9)) $((top + 40)) && focus_v=1
[ "$focus_h$focus_v" = 10 ] || fail "after Home on the horizontal bar its thumb does not show the focus ($focus_h$focus_v)"
key Tab
wait_until 5 thumb_blue $((width - 9)) $((top + 40)) || fail "Tab to the vertical bar: its thumb does not show the focus"
thumb_blue 40 $((height - 9)) && fail "the horizontal bar still shows the focus after Tab"
echo "the focused bar's thumb is blue, the other's not"

echo "--- a smaller map after scrolling to the ends lies at the client area's corner"
key End shift+Tab End
away() { ! map_at 40 "$row" 0; }
wait_until 10 away || fail "End did not move the map"
draw Return
wait_until 10 shows_map "$WORK/map640.png" || fail "the 640x320 map is not at the corner after scrolling"
draw Down Down Down Down Down Return
xdotool mousemove --window "$WINDOW" 600 400 click 5
wait_until 10 map_at 40 $((row + 200)) 0 || fail "one notch down did not move the map"
draw Down Down Return
wait_until 10 shows_map "$WORK/map1024.png" || fail "the 1024x512 map is not at the corner after a notch down"
echo "640x320 and 1024x512 drawn at the corner"

echo "--- Ctrl+S and F1 from the map's window; the shortcut beside Save Map"
progress_reads "$WINDOW" "$WORK/strip.png" 'Save Map +Ctr[il1]\+S' || fail "no Ctrl+S beside Save Map: $(strip_text "$WINDOW" "$WORK/strip.png")"
key ctrl+s
dialog="$(wait_for_window '^Save Map$' 10)" || fail "Ctrl+S opened no save dialog"
timeout 10 xdotool windowactivate --sync "$dialog" >/dev/null || true
key alt+F4
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Save Map$'" || fail "the dialog did not close"
activate
key F1
help="$(wait_for_window '^Quorvel Help$' 10)" || fail "F1 opened no help window"
timeout 10 xdotool windowactivate --sync "$help" >/dev/null || true

echo "--- the help window: a link, Back and Forward, Find, Escape"
# Where the text stands is read off its scroll bar, at the window's right edge.
text_place() {
  local h
  h=$(xwininfo -id "$help" | awk '/Height:/ { print $2 }')
  timeout 20 import -window "$help" "$WORK/help.png" 2>/dev/null &&
    convert "$WORK/help.png" -crop "12x$((h - 100))+$(($(xwininfo -id "$help" | awk '/Width:/ { print $2 }') - 14))+50" +repage "$1"
}
same_place() { text_place "$WORK/now.png" && [ "$(compare -metric AE "$WORK/now.png" "$1" null: 2>&1)" = 0 ]; }
moved_from() { text_place "$WORK/now.png" && [ "$(compare -metric AE "$WORK/now.png" "$1" null: 2>&1)" != 0 ]; }
text_place "$WORK/top.png" || fail "cannot read the help window"
key Tab Return
wait_until 5 moved_from "$WORK/top.png" || fail "Tab and Return did not follow the first link"
key alt+Left
wait_until 5 same_place "$WORK/top.png" || fail "Alt+Left did not go back"
key alt+Right
wait_until 5 moved_from "$WORK/top.png" || fail "Alt+Right did not go forward"
text_place "$WORK/link.png"
key ctrl+f
xdotool type --delay 20 "pointer readout"
wait_until 5 moved_from "$WORK/link.png" || fail "Ctrl+F and a word did not move to it"
key Escape
xdotool search --onlyvisible --name '^Quorvel Help$' >/dev/null || fail "Escape in the find bar closed the window"
key Escape
wait_until 5 bash -c "! xdotool search --onlyvisible --name '^Quorvel Help\$'" || fail "Escape did not close the help window"
echo "the help window follows links, goes back and forward, finds, and closes on Escape"

echo "--- restored, the window offers a bar for the map it cuts"
activate
restore
read -r width height < <(client_size)
[ "$width" -lt 1024 ] || fail "the restored window is $width pixels wide"
top=$(client_top)
xdotool mousemove --window "$WINDOW" 300 300 click 7 click 7 click 7 click 7 click 7
# At the bar's end the map's last column lies at the client area's right edge.
end_seen() { shot && "$TOOL" locate "$WORK/shot.png" "$WORK/map1024.png" $((width - 40)) 200 40 $((1024 - 40)) $((200 - top)) 0; }
wait_until 10 end_seen || fail "the restored window does not show the 1024 map's last column at its right edge"
frame_fits "$WINDOW" || fail "the restored window's frame $FRAME lies off the 1280x1024 screen"
echo "a bar appeared: its end shows the last column; frame $FRAME"

echo "--- Ctrl+Q ends the program"
activate
started=$SECONDS
key ctrl+q
timeout 5 tail --pid="$PROGRAM_PID" -f /dev/null || fail "Ctrl+Q did not end the program"
status=0
wait "$PROGRAM_PID" || status=$?
PROGRAM_PID=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "ended $((SECONDS - started)) s after Ctrl+Q"

echo "--- on a screen scaled by two, the readout names the pixel under the pointer"
stop_x_session
start_x_session 1600x1200 || fail "no X session"
start_program QT_SCALE_FACTOR=2
draw Return
shot
# Each map pixel is two by two screen pixels; the half-size screenshot is the map.
convert "$WORK/shot.png" -sample 50% "$WORK/half.png"
read -r left top < <("$TOOL" find "$WORK/half.png" "$WORK/map640.png") || fail "the 640x320 map is not in the window"
tip_reads() { tooltip_text "$WORK/tip.txt" && grep -Eq -- "(^|[^0-9])$1 ?m" "$WORK/tip.txt"; }
# Inside the map, and on its last column and row, whose lower right rounds beside it.
for pixel in "300 150" "639 100" "10 319"; do
  read -r x y <<<"$pixel"
  expected="$("$TOOL" readout "$WORK/etopo5.raw" 640 0 "$x" "$y")" || fail "no reading for $x, $y"
  height="$(grep -Eo -- '-?[0-9]+ m$' <<<"$expected" | cut -d' ' -f1)"
  xdotool mousemove 0 0
  # The lower right of the pixel's four screen pixels.
  xdotool mousemove --window "$WINDOW" $((2 * (left + x) + 1)) $((2 * (top + y) + 1))
  wait_until 15 tip_reads "$height" || fail "at $x, $y the readout '$expected' was not seen; read: $(cat "$WORK/tip.txt" 2>/dev/null)"
  echo "pixel $x, $y: $(head -1 "$WORK/tip.txt")"
done
stop_program
stop_x_session

for screen in 640x480 800x600 1024x768 1920x1080 3840x2160; do
  echo "--- $screen: the restored window and the help window fit the screen"
  SCREEN_W=${screen%x*} SCREEN_H=${screen#*x}
  start_x_session "$screen" || fail "no X session"
  start_program
  frame_fits "$WINDOW" || fail "the maximised window's frame $FRAME lies off the screen"
  restore
  wait_until 5 frame_fits "$WINDOW" || fail "the restored window's frame $FRAME lies off the $screen screen"
  main_frame=$FRAME
  key F1
  help="$(wait_for_window '^Quorvel Help$' 10)" || fail "F1 opened no help window"
  wait_until 5 frame_fits "$help" || fail "the help window's frame $FRAME lies off the $screen screen"
  echo "restored $main_frame, help $FRAME"
  stop_program
  stop_x_session
done
echo PASS
