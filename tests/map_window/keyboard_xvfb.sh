#!/usr/bin/env bash
# The program on a real X server with a window manager, driven by key presses only,
# every step checked by what it did: the menu bar after a drawing, the Centre Longitude
# dialog and what it refuses, the progress on small screens, the scroll bars from the keyboard, Alt+H with the key shown, where the save
# dialog opens, and Exit in the middle of the largest drawing.
# Usage: keyboard_xvfb.sh QUORVEL WINDOW_TEST_TOOL QUORVEL_RENDER
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="$(realpath "$3")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
need_tools xdotool Xvfb openbox import tesseract xwininfo xprop

"$TOOL" write "$WORK/etopo5.raw"
render() {  # render SIZE SCHEME OUT [OPTION...]
  timeout 60 env QT_QPA_PLATFORM=offscreen "$RENDER" --size "$1" --scheme "$2" --output "$3" "${@:4}" \
    "$WORK/etopo5.raw" >/dev/null || fail "quorvel-render failed"
}
render 1024x512 0 "$WORK/map1024.png"
render 640x320 0 "$WORK/map640.png"
render 640x320 0 "$WORK/robinson640.png" --projection robinson --centre -75.25
render 4320x2160 0 "$WORK/map4320.png"

# The map is on the screen: the picture at the client area's top-left corner.
shows_map() { timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null && "$TOOL" find "$WORK/shot.png" "$1"; }
# seen_at MAP_X MAP_Y REACH: the map's column and row seen at screenshot pixel 40, 200,
# looked for near the given ones.
seen_at() {
  timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null &&
    "$TOOL" locate "$WORK/shot.png" "$WORK/map4320.png" 40 200 160 "$@"
}
echo "--- 1280x1024: Alt+M after a drawing, then its first entry"
start_x_session 1280x1024 || fail "no X session"
start_program
open_menu alt+h
help_menu="$(open_menus)"
close_menus
key alt+d
wait_until 30 shows_map "$WORK/map1024.png" || fail "the 1024x512 map did not appear"
wait_until 30 drawing_done || fail "the progress did not reach 100%"
open_menu alt+m
choose Return
key alt+d
wait_until 30 shows_map "$WORK/map640.png" || fail "Alt+M, Return, Alt+D did not draw the 640x320 map"
echo "640x320 map drawn after Alt+M and its first entry"

echo "--- Alt+W, R and Alt+W, L: Robinson at a centre typed into the dialog"
wait_until 30 drawing_done || fail "the 640x320 drawing did not end"
open_menu alt+w
choose r
open_menu alt+w
choose l
dialog="$(wait_for_window '^Centre Longitude$' 10)" || fail "Alt+W, L opened no Centre Longitude dialog"
# The field has the keys as the dialog opens: what is typed replaces the centre shown.
# What is no longitude is refused with a word, the dialog staying open.
key ctrl+a
xdotool type --delay 20 -- "200"
key Return
box="$(wait_for_window '^Quorvel$' 10)" || fail "200 was not refused in a message box"
box_reads() {
  timeout 20 import -window "$box" "$WORK/box.png" 2>/dev/null &&
    timeout 20 convert "$WORK/box.png" -scale 200% "$WORK/box.png" &&
    timeout 30 tesseract "$WORK/box.png" - --psm 6 2>/dev/null | grep -q '"200" is not a longitude'
}
wait_until 20 box_reads || fail "the message does not say that 200 is not a longitude"
timeout 10 xdotool windowactivate --sync "$box" >/dev/null || true
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Quorvel\$' | grep -q ." || fail "the box did not close"
xdotool search --onlyvisible --name '^Centre Longitude$' >/dev/null || fail "the dialog closed with 200 refused"
timeout 10 xdotool windowactivate --sync "$dialog" >/dev/null || true
key ctrl+a
xdotool type --delay 20 -- "-75.25"
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Centre Longitude\$'" || fail "Return did not close the dialog"
key alt+d
wait_until 30 shows_map "$WORK/robinson640.png" || fail "the Robinson map at -75.25 did not appear"
echo "the Robinson map at centre -75.25 is quorvel-render's"
wait_until 30 drawing_done || fail "the Robinson drawing did not end"
open_menu alt+w
choose p
open_menu alt+w
choose Return  # Centre meridian 180

echo "--- Tab to a scroll bar; End and Home move the picture to the bar's ends"
wait_until 30 drawing_done || fail "the 640x320 drawing did not end"
open_menu alt+m
choose Down Down Down Down Down Return
key alt+d
wait_until 60 drawing_done || fail "the 4320x2160 drawing did not end"
read -r home_x home_y < <(seen_at 40 160 40) || fail "the map's corner is not in the window"
[ "$home_x" -eq 40 ] || fail "the picture starts at column $((home_x - 40)), not 0"
menu_rows=$((200 - home_y))
read -r width height < <(client_size)
# At a bar's end the map's last column or row lies next to the other bar (17 pixels).
right_end=$((40 + 4320 - (width - 17)))
bottom_end=$((home_y + 2160 - (height - menu_rows - 17)))
at_home() { seen_at "$home_x" "$home_y" 0; }
away_from_home() { ! at_home; }
moved=""
for _ in 1 2; do
  key Tab End
  wait_until 10 away_from_home ||
    fail "End after Tab did not move the picture"
  h_end=0 v_end=0
  seen_at "$right_end" "$home_y" 1 >/dev/null && h_end=1
  seen_at "$home_x" "$bottom_end" 1 >/dev/null && v_end=1
  case "$h_end$v_end" in
    10) moved+="h" ;;
    01) moved+="v" ;;
    *) fail "End left the picture at neither bar's end alone ($right_end $home_y: $h_end, $home_x $bottom_end: $v_end)" ;;
  esac
  key Home
  wait_until 10 at_home || fail "Home did not bring the picture back"
done
[ "$moved" = hv ] || [ "$moved" = vh ] || fail "Tab and End moved the bars $moved, not each once"
echo "each bar went to its end and back: $moved"

echo "--- Alt+H with the key shown opens Help, every time"
open_menu alt+c
choose c   # Coloured Relief (with key)
wait_until 60 drawing_done || fail "the drawing with the key did not end"
for i in 1 2 3; do
  key alt+h
  wait_until 5 menu_open || fail "Alt+H press $i opened no menu"
  [ "$(open_menus)" = "$help_menu" ] || fail "Alt+H press $i opened $(open_menus), not Help ($help_menu)"
  close_menus
done
echo "three presses of Alt+H opened Help three times"

echo "--- the save dialog's frame at 0, 38 on its first and second showing"
key alt+s
dialog="$(wait_for_window '^Save Map$' 10)" || fail "no save dialog"
wait_until 5 bash -c "xprop -id $dialog _NET_FRAME_EXTENTS | grep -q =" || fail "the dialog has no frame"
frame_at_place() { [ "$(frame_at "$dialog")" = "0 38" ]; }
wait_until 5 frame_at_place ||
  fail "first show: frame at $(frame_at "$dialog"), not 0 38"
xdotool windowmove "$dialog" 300 300
wait_until 5 bash -c "[ \"\$(xwininfo -id $dialog | awk '/Absolute upper-left X/ { print \$NF }')\" -gt 200 ]" || fail "could not move the dialog"
timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || fail "cannot activate the window"
key alt+s
wait_until 5 frame_at_place ||
  fail "second show: frame at $(frame_at "$dialog"), not 0 38"
echo "frame at 0 38 both times"
timeout 10 xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
key alt+F4
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Save Map$'" || fail "the dialog did not close"

echo "--- Exit while the largest map is being drawn"
timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || fail "cannot activate the window"
throttle "$PROGRAM_PID"
key alt+d
below_100() { strip_text "$WINDOW" "$WORK/strip.png" | tee "$WORK/strip.txt" | grep -Eq '(^|[^0-9])[0-9]{1,2} ?% completed'; }
wait_until 30 below_100 || fail "no progress below 100% seen; last read: $(cat "$WORK/strip.txt")"
echo "progress seen before Exit: $(grep -Eo '[0-9]+ ?% completed' "$WORK/strip.txt" | head -1)"
key alt+f
wait_until 10 menu_open || fail "File did not open during the drawing"
started=$SECONDS
key x
timeout 3 tail --pid="$PROGRAM_PID" -f /dev/null || fail "Exit did not end the program within 3 seconds"
status=0
wait "$PROGRAM_PID" || status=$?
unthrottle "$PROGRAM_PID"
PROGRAM_PID=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "ended $((SECONDS - started)) s after Exit"
stop_x_session

for screen in 1024x768 800x600; do
  echo "--- $screen: the progress stays in sight"
  start_x_session "$screen" || fail "no X session"
  start_program
  key alt+d
  wait_until 60 drawing_done || fail "on $screen the menu bar never showed 100% completed"
  open_menu alt+h
  close_menus
  echo "100% completed read on the $screen screen; Help opens"
  stop_program
  stop_x_session
done
echo PASS
