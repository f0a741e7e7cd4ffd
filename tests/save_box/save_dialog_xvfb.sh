#!/usr/bin/env bash
# The save dialog on a real X server with a window manager, where the menu bar wraps
# onto two rows, driven by keys and the mouse: it opens below the bar, stays in front
# of the map's window when the map is clicked, lists the Maps folder from the first
# time, asks for no maximise or minimise button, takes a name typed at once, keeps
# map.bmp as it is, and asks before it replaces a map (Escape keeps it). Every step is
# checked by its effect: frames, the window manager's stacking order, what the dialog
# lists, the files in Maps.
# Usage: save_dialog_xvfb.sh QUORVEL X_SESSION_SH
set -euo pipefail
QUORVEL="$(realpath "$1")"
# shellcheck source=../support/x_session.sh
source "$2"

begin_x_test
for tool in xdotool Xvfb openbox import convert tesseract xwininfo xprop; do
  command -v "$tool" >/dev/null || fail "needs $tool"
done

# A full elevation file of the wide layout; its content does not matter here.
perl -e 'for my $r (1..2160) { print pack("s<*", map { (($r * 37 + $_ * 11) % 9000) - 4000 } 0..4320) }' \
  >"$WORK/etopo5.raw"

visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! visible "$1"; }
# Where the bar's rows end, read down the map window's right edge, where no item stands
# and no dialog.
menu_bottom() {
  local width
  width=$(xwininfo -id "$WINDOW" | awk '/Width:/ { print $2 }')
  timeout 20 import -window "$WINDOW" "$WORK/main.png" 2>/dev/null && bar_end "$WORK/main.png" $((width - 30))
}
# open_dialog: Ctrl+S in the map's window, and the dialog active.
open_dialog() {
  timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || fail "cannot activate the map's window"
  key ctrl+s
  DIALOG="$(wait_for_window '^Save Map$' 10)" || fail "Ctrl+S opened no save dialog"
  timeout 10 xdotool windowactivate --sync "$DIALOG" >/dev/null || fail "cannot activate the dialog"
}
# save_as NAME: typed as the dialog opens, then Return.
save_as() {
  open_dialog
  xdotool type --delay 20 "$1"
  key Return
}
inode() { stat -c %i "$1"; }

start_x_session 1024x768 || fail "no X session"
start_program
key alt+d
# Ctrl+S works once the drawing has ended; until then it does nothing.
opened() { key ctrl+s; visible '^Save Map$'; }
wait_until 60 opened || fail "Ctrl+S never opened the save dialog"
DIALOG="$(wait_for_window '^Save Map$' 10)"

echo "--- the dialog opens just below the menu bar's two rows"
rows_end=$(menu_bottom) || fail "cannot read the menu bar"
[ "$rows_end" -gt 30 ] || fail "the menu bar has one row on this screen ($rows_end pixels)"
client_y=$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left Y/ { print $NF }')
below=$((client_y + rows_end))
frame_below() { [ "$(frame_at "$DIALOG")" = "0 $below" ]; }
wait_until 5 frame_below ||
  fail "the dialog's frame is at $(frame_at "$DIALOG"), not 0 $below below the bar"
echo "frame at 0 $below, the bar ending at $below"

echo "--- a click on the map leaves the dialog in front"
xdotool mousemove --window "$WINDOW" 600 400 click 1
wait_until 5 bash -c "xprop -root _NET_ACTIVE_WINDOW | grep -qi $(printf '0x%x' "$WINDOW")" ||
  fail "the click did not activate the map's window"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
main_at=-1 dialog_at=-1 i=0
for id in $stacking; do
  [ $((id)) -eq "$WINDOW" ] && main_at=$i
  [ $((id)) -eq "$DIALOG" ] && dialog_at=$i
  i=$((i + 1))
done
[ "$dialog_at" -gt "$main_at" ] && [ "$main_at" -ge 0 ] ||
  fail "the dialog is not above the map's window: stacking $stacking"
visible '^Save Map$' || fail "the dialog went out of sight"
echo "stacking order: the map's window $main_at, the dialog $dialog_at"

echo "--- the first dialog lists the Maps folder it has just made, not the current folder"
# dialog_reads REGEX: tesseract reads the regex in the dialog, enlarged three times.
dialog_reads() {
  timeout 20 import -window "$DIALOG" "$WORK/dialog.png" 2>/dev/null &&
    timeout 20 convert "$WORK/dialog.png" -scale 300% "$WORK/dialog.png" &&
    timeout 30 tesseract "$WORK/dialog.png" - --psm 6 2>/dev/null | grep -Eq "$1"
}
[ -d "$WORK/Maps" ] || fail "the first dialog made no Maps folder"
! dialog_reads 'etopo|\.raw|program' || fail "the first dialog lists the current folder's files"
echo "nothing listed"

echo "--- no maximise or minimise button asked for, and none allowed"
# The functions of the window manager's hints: minimise 0x8 and maximise 0x10 are off.
functions=$(xprop -id "$DIALOG" _MOTIF_WM_HINTS | sed 's/.*= //' | cut -d, -f2)
[ $((functions & 0x18)) -eq 0 ] || fail "the dialog asks for minimise or maximise: functions $functions"
xprop -id "$DIALOG" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the dialog can be maximised"
echo "functions $functions; not maximisable"
timeout 10 xdotool windowactivate --sync "$DIALOG" >/dev/null || true
key alt+F4
wait_until 10 gone '^Save Map$' || fail "the dialog did not close"

echo "--- a name typed at once, blanks and all"
save_as "my map"
wait_until 10 test -s "$WORK/Maps/my map.BMP" || fail "'my map' typed at once was not saved as 'my map.BMP'"
wait_until 10 gone '^Save Map$' || fail "the dialog did not close after the save"

# What the first dialog did not show, the next one does: the Maps folder's map.
open_dialog
wait_until 20 dialog_reads 'my map\.BMP' || fail "the dialog does not list the map saved"
key Escape
wait_until 10 gone '^Save Map$' || fail "Escape did not close the dialog"

echo "--- map.bmp is saved as map.bmp"
save_as map.bmp
wait_until 10 test -s "$WORK/Maps/map.bmp" || fail "map.bmp was not written"
[ ! -e "$WORK/Maps/map.bmp.BMP" ] || fail "map.bmp.BMP was written"
wait_until 10 gone '^Save Map$' || fail "the dialog did not close after the save"

echo "--- saving over it asks; Escape keeps it, Replace replaces it"
before=$(inode "$WORK/Maps/map.bmp")
save_as map.bmp
question="$(wait_for_window '^Quorvel$' 10)" || fail "no question before replacing map.bmp"
timeout 10 xdotool windowactivate --sync "$question" >/dev/null || true
key Escape
wait_until 10 gone '^Quorvel$' || fail "Escape did not answer the question"
[ "$(inode "$WORK/Maps/map.bmp")" = "$before" ] || fail "Escape replaced map.bmp"
visible '^Save Map$' || fail "the dialog closed after Escape kept the map"
timeout 10 xdotool windowactivate --sync "$DIALOG" >/dev/null || true
key Return
question="$(wait_for_window '^Quorvel$' 10)" || fail "no question the second time"
timeout 10 xdotool windowactivate --sync "$question" >/dev/null || true
key alt+r
wait_until 10 bash -c "[ \"\$(stat -c %i '$WORK/Maps/map.bmp')\" != $before ]" || fail "Replace did not replace map.bmp"
wait_until 10 gone '^Save Map$' || fail "the dialog did not close after replacing"
[ "$(ls "$WORK/Maps" | tr '\n' ' ')" = "map.bmp my map.BMP " ] || fail "Maps holds $(ls "$WORK/Maps")"
echo "Maps holds: $(ls "$WORK/Maps" | tr '\n' ' ')"

timeout 10 xdotool windowactivate --sync "$WINDOW" >/dev/null || true
key ctrl+q
timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null || fail "Ctrl+Q did not end the program"
PROGRAM_PID=""
echo PASS
