#!/usr/bin/env bash
# The window under a locale that writes a decimal comma (German's, built with localedef,
# as Qt takes it from the environment): a Robinson map at a centre typed into the Centre
# Longitude dialog, then its 10 degree grid, drawn as quorvel-render draws them under the
# C locale. A comma reaching PROJ would have put the centre at 10 degrees.
# Usage: comma_locale_xvfb.sh QUORVEL WINDOW_TEST_TOOL QUORVEL_RENDER
set -euo pipefail
QUORVEL="$(realpath "$1")"
TOOL="$(realpath "$2")"
RENDER="$(realpath "$3")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/../support/x_session.sh"

begin_x_test
need_tools xdotool Xvfb openbox import tesseract xwininfo xprop localedef locale

mkdir "$WORK/locales"
localedef -i de_DE -f UTF-8 "$WORK/locales/de_DE.UTF-8" >/dev/null 2>&1 || true
german=(LOCPATH="$WORK/locales" LC_ALL=de_DE.UTF-8)
if [ "$(env "${german[@]}" locale decimal_point 2>/dev/null)" != "," ]; then
  echo "SKIP: no de_DE.UTF-8 locale could be built with localedef (Debian's locales)"
  exit 77
fi

"$TOOL" write "$WORK/etopo5.raw"
render() {  # render OUT [OPTION...]
  timeout 60 env LC_ALL=C QT_QPA_PLATFORM=offscreen "$RENDER" --size 640x320 --scheme 0 --projection robinson \
    --centre 10.5 --output "$1" "${@:2}" "$WORK/etopo5.raw" >/dev/null || fail "quorvel-render failed"
}
render "$WORK/robinson.png"
render "$WORK/robinson-grid.png" --grid 10
shows_map() { timeout 20 import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null && "$TOOL" find "$WORK/shot.png" "$1"; }

start_x_session 1280x1024 || fail "no X session"
start_program "${german[@]}"
open_menu alt+m
choose Return  # 640 x 320
open_menu alt+w
choose r
open_menu alt+w
choose l
wait_for_window '^Centre Longitude$' 10 >/dev/null || fail "Alt+W, L opened no Centre Longitude dialog"
key ctrl+a
xdotool type --delay 20 -- "10.5"
key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Centre Longitude\$'" || fail "Return did not close the dialog"
key alt+d
wait_until 30 shows_map "$WORK/robinson.png" || fail "the Robinson map at 10.5 is not quorvel-render's under C"
wait_until 30 drawing_done || fail "the drawing did not end"
echo "the Robinson map at centre 10.5 is quorvel-render's"
open_menu alt+g
choose Return  # 10 degree
wait_until 30 shows_map "$WORK/robinson-grid.png" || fail "the 10 degree grid is not where quorvel-render lays it under C"
echo "its 10 degree grid is quorvel-render's"
stop_program
stop_x_session
echo PASS
