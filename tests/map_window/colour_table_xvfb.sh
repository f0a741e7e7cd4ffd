#!/usr/bin/env bash
# Colour Table from File on a real X server with a window manager, by keys only: the
# file dialog answered by typing the table's name, the map drawn with it (quorvel-render's
# picture for the same table), the pointer's readout on it at once, its key titled with
# the table's name and shown until the Colour Scheme menu is opened, whose entry names
# the table, and a bad table refused in a message box that names its line, the map kept.
# Usage: colour_table_xvfb.sh QUORVEL WINDOW_TEST_TOOL QUORVEL_RENDER
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="$(realpath "$3")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
need_tools xdotool Xvfb openbox import tesseract xwininfo xprop

"$TOOL" write "$WORK/etopo5.raw"
# Stretched over the file's heights, B and F, names and r/g/b colours; no grey, which
# would read as the menu bar's where the map meets it.
cat >"$WORK/relief.cpt" <<'CPT'
# COLOR_MODEL = RGB
-1 0/0/90 -0.5 steelblue
-0.5 steelblue 0 200/230/255
0 darkgreen 0.5 220/200/120
0.5 220/200/120 1 255/250/225
B 0/0/60
F 255/250/225
CPT
printf '0 red 100 blue\n100 red 50 blue\n' >"$WORK/bad.cpt"
timeout 60 env QT_QPA_PLATFORM=offscreen "$RENDER" --size 1024x512 --colours "$WORK/relief.cpt" \
  --output "$WORK/map.png" "$WORK/etopo5.raw" >/dev/null || fail "quorvel-render failed"

shows_map() { timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null && "$TOOL" find "$WORK/shot.png" "$1"; }
# reads WINDOW REGEX: tesseract reads the regex in the window, enlarged twice.
reads() {
  timeout 20 import -window "$1" "$WORK/read.png" 2>/dev/null &&
    timeout 20 convert "$WORK/read.png" -scale 200% "$WORK/read.png" &&
    timeout 30 tesseract "$WORK/read.png" - --psm 6 2>/dev/null | grep -Eq "$2"
}
# choose_table FILE: Alt+C, T, the name typed into the dialog, Return.
choose_table() {
  open_menu alt+c
  key t
  DIALOG="$(wait_for_window '^Colour Table from File$' 10)" || fail "Alt+C, T opened no file dialog"
  timeout 10 xdotool windowactivate --sync "$DIALOG" >/dev/null || true
  xdotool type --delay 10 "$1"
  key Return
  wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Colour Table from File$' | grep -q ." ||
    fail "the file dialog did not close"
}

start_x_session 1280x1024 || fail "no X session"
start_program

echo "--- A GMT table by the file dialog, by keys"
choose_table "$WORK/relief.cpt"
# key_title_reads REGEX: tesseract reads the regex in the key's title, the strip along
# the top of the key's frame, 8 pixels in from the client area's corner.
key_title_reads() {
  local top
  timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || return 1
  top=$(bar_end "$WORK/shot.png") || return 1
  timeout 20 convert "$WORK/shot.png" -crop "210x18+9+$((top + 7))" +repage -scale 300% \
    -bordercolor '#EFEFEF' -border 20 "$WORK/title.png" &&
    timeout 30 tesseract "$WORK/title.png" - --psm 7 2>/dev/null | grep -Eq "$1"
}
wait_until 30 key_title_reads 'relief\.cpt' || fail "no key titled with the table's name"

echo "--- the readout on the table's map as soon as it is drawn"
# Typed, the name opens the dialog's list of completions, still open when Return
# accepts the dialog; no menu is opened before the pointer comes to rest on the map.
wait_until 60 drawing_done || fail "the drawing with the table did not end"
timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || fail "no screenshot"
top=$(bar_end "$WORK/shot.png") || fail "no menu bar in the screenshot"
expected="$("$TOOL" readout "$WORK/etopo5.raw" 1024 0 900 150)" || fail "no reading for 900, 150"
height="$(grep -Eo -- '-?[0-9]+ m$' <<<"$expected" | cut -d' ' -f1)"
tip_reads() { tooltip_text "$WORK/tip.txt" && grep -Eq -- "(^|[^0-9])$height ?m" "$WORK/tip.txt"; }
xdotool mousemove --window "$WINDOW" 900 $((top + 150))
wait_until 15 tip_reads || fail "no readout '$expected' on the table's map; read: $(cat "$WORK/tip.txt" 2>/dev/null)"
echo "pixel 900, 150: $(head -1 "$WORK/tip.txt")"
# Off the map the readout goes, a small window of the program's own that would cover
# the map in the screenshots to come and pass for an open menu.
xdotool mousemove 1270 1000
wait_until 10 no_menu_open || fail "the readout stayed after the pointer left the map"
# The Colour Scheme menu opens again once the drawing has ended, and opening it hides
# the key: the whole map shows, quorvel-render's.
scheme_menu_opens() { key alt+c; wait_until 2 menu_open; }
wait_until 60 scheme_menu_opens || fail "the drawing with the table did not end"
# Its entry names the table that colours the map.
menu_reads() {
  local x y w h
  read -r x y w h < <(open_menus | head -1) || return 1
  timeout 20 import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/menu.png" 2>/dev/null &&
    timeout 20 convert "$WORK/menu.png" -scale 200% "$WORK/menu.png" &&
    timeout 30 tesseract "$WORK/menu.png" - --psm 6 2>/dev/null | grep -Eq "$1"
}
wait_until 20 menu_reads 'Colour Table from File.*\(relief\.cpt\)' || fail "the menu's entry does not name the table"
close_menus
wait_until 30 shows_map "$WORK/map.png" || fail "the window's map is not quorvel-render's for the same table"
echo "the table's map drawn, its key shown, then hidden by the menu"

echo "--- A bad table: a message box naming its line; the map stays"
choose_table "$WORK/bad.cpt"
BOX="$(wait_for_window '^Quorvel$' 10)" || fail "no message box for the bad table"
wait_until 20 reads "$BOX" 'bad\.cpt: line 2' || fail "the message does not name the file and line"
timeout 10 xdotool windowactivate --sync "$BOX" >/dev/null || true
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Quorvel$' | grep -q ." || fail "the box did not close"
wait_until 30 shows_map "$WORK/map.png" || fail "the map changed after a bad table"
echo "bad table refused, map kept"
stop_program
echo "PASS"
