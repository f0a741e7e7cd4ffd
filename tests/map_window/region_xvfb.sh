#!/usr/bin/env bash
# Regions on a real X server with a window manager: Region... by keys, a drag of the map
# with the left button that pans it, Ctrl and the wheel that zoom about the pointer,
# each checked by the region the caption names; the panned map against quorvel-render's
# of the same region; and on the globe, a drag that turns it the way the pointer went.
# Usage: region_xvfb.sh QUORVEL WINDOW_TEST_TOOL QUORVEL_RENDER
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="$(realpath "$3")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
need_tools xdotool Xvfb openbox import xwininfo xprop

"$TOOL" write "$WORK/etopo5.raw"
start_x_session 1280x1024 || fail "no X session"
start_program

caption_has() { xdotool getwindowname "$WINDOW" | grep -qF -- "$1"; }
# The region the caption names, as four signed numbers: west east south north.
caption_region() {
  xdotool getwindowname "$WINDOW" | sed -n 's/.*  -  \(.*\)$/\1/p' |
    awk -F'[ ,]+' '{ n = 0; for (i = 1; i <= NF; i++) if ($i ~ /°/) { v = $i + 0; if ($i ~ /[WS]$/) v = -v; printf "%s%.6f", (n++ ? " " : ""), v } print "" }'
}

echo "--- Region... by keys"
open_menu alt+w
key g
DIALOG="$(wait_for_window '^Region$' 10)" || fail "Alt+W, G opened no region dialog"
timeout 10 xdotool windowactivate --sync "$DIALOG" >/dev/null || true
for edge in 5 15 40 45; do
  key ctrl+a
  xdotool type --delay 10 "$edge"
  key Tab
done
key Return
wait_until 20 caption_has "5.000°E - 15.000°E, 40.000°N - 45.000°N" ||
  fail "the caption does not name the region: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the region's drawing did not end"
timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || fail "no screenshot"
top=$(bar_end "$WORK/shot.png") || fail "no menu bar in the screenshot"

echo "--- a drag pans the map: 128 pixels right, 1.25 degrees west"
xdotool mousemove --window "$WINDOW" 400 $((top + 300))
xdotool mousedown 1
for x in 432 464 496 528; do xdotool mousemove --window "$WINDOW" "$x" $((top + 300)); done
xdotool mouseup 1
wait_until 20 caption_has "3.750°E - 13.750°E, 40.000°N - 45.000°N" ||
  fail "the drag did not pan the region: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the panned drawing did not end"

xdotool mousemove 1270 1000
echo "--- the map shown is quorvel-render's of the same region"
if ! timeout 20 env QT_QPA_PLATFORM=offscreen "$RENDER" --help 2>&1 | grep -q -- '--region'; then
  echo "SKIP: quorvel-render takes no --region yet; the comparison runs once it does"
else
  timeout 60 env QT_QPA_PLATFORM=offscreen "$RENDER" --size 1024 --region 3.75/13.75/40/45 \
    --output "$WORK/map.png" "$WORK/etopo5.raw" >/dev/null || fail "quorvel-render --region failed"
  shows_map() { timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null && "$TOOL" find "$WORK/shot.png" "$1"; }
  wait_until 30 shows_map "$WORK/map.png" || fail "the window's map is not quorvel-render's for the region"
fi

echo "--- Ctrl and the wheel zoom about the pointer"
xdotool mousemove --window "$WINDOW" 256 $((top + 200))
xdotool keydown ctrl click 4 keyup ctrl
zoomed_in() {
  read -r w e s n < <(caption_region) || return 1
  # Half the width and height, about 6.25E (a quarter of the way across).
  awk -v w="$w" -v e="$e" -v s="$s" -v n="$n" \
    'BEGIN { exit !((e - w) > 4.999 && (e - w) < 5.001 && (n - s) > 2.499 && (n - s) < 2.501 && w > 3.7 && w < 3.8) }'
}
wait_until 20 zoomed_in || fail "Ctrl and the wheel did not zoom in: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the zoomed drawing did not end"
xdotool keydown ctrl click 5 keyup ctrl
# Twice the width and height about the middle of the zoomed region.
wait_until 20 caption_has "1.250°E - 11.250°E" || fail "Ctrl and the wheel down did not zoom out: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the drawing zoomed out did not end"

echo "--- a drag turns the globe the way the pointer went"
open_menu alt+w
choose w
open_menu alt+w
choose o
key alt+d
wait_until 20 caption_has "globe centred on 180.000°E, 0.000°N" ||
  fail "the globe's caption does not name its centre: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the globe's drawing did not end"
# The globe's centre, as two signed numbers: longitude and latitude.
caption_centre() {
  xdotool getwindowname "$WINDOW" | sed -n 's/.*globe centred on \(.*\)$/\1/p' |
    awk -F'[ ,]+' '{ n = 0; for (i = 1; i <= NF; i++) if ($i ~ /°/) { v = $i + 0; if ($i ~ /[WS]$/) v = -v; printf "%s%.6f", (n++ ? " " : ""), v } print "" }'
}
# A quarter of the disc's radius to the east, from the middle of the 1024 x 512 map: the
# ground moves east with the pointer, so the centre turns west, by some 30 degrees.
xdotool mousemove --window "$WINDOW" 512 $((top + 256))
xdotool mousedown 1
for x in 544 576 608 640; do xdotool mousemove --window "$WINDOW" "$x" $((top + 256)); done
xdotool mouseup 1
turned_west() {
  local lon lat
  read -r lon lat < <(caption_centre) || return 1
  awk -v lon="$lon" -v lat="$lat" 'BEGIN { exit !(lon > 120 && lon < 170 && lat > -3 && lat < 3) }'
}
wait_until 20 turned_west || fail "the drag did not turn the globe west: $(xdotool getwindowname "$WINDOW")"
wait_until 60 drawing_done || fail "the turned globe's drawing did not end"
xdotool mousemove 1270 1000

stop_program
echo "PASS"
