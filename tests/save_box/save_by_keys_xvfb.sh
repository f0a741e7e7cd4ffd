#!/usr/bin/env bash
# Saves a map through the real program on a private X server, by key presses only, and
# compares the file with what quorvel-render draws from the same elevation file.
# Usage: save_by_keys_xvfb.sh QUORVEL QUORVEL_RENDER X_SESSION_SH
set -euo pipefail

quorvel="$(realpath "$1")"
render="$(realpath "$2")"
# shellcheck source=../support/x_session.sh
source "$3"

work="$(mktemp -d)"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  stop_x_session
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/quorvel.log" ] && sed 's/^/quorvel: /' "$work/quorvel.log" >&2
  exit 1
}

# A full elevation file of the wide layout with land and sea in bands that differ from
# row to row, so a shifted or mirrored picture shows.
perl -e 'for my $r (1..2160) { print pack("s<*", map { (($r * 37 + $_ * 11) % 9000) - 4000 } 0..4320) }' \
  >"$work/etopo5.raw"

start_x_session 1600x1200
cd "$work"
QT_QPA_PLATFORM=xcb "$quorvel" >"$work/quorvel.log" 2>&1 &
program_pid=$!

main_window="$(wait_for_window '^Quorvel - v' 30)" || fail "the map window did not open"
timeout 10 xdotool windowactivate --sync "$main_window" || fail "could not activate the map window"
xdotool key alt+d

# Save Map is enabled once the drawing has ended; until then the key does nothing.
dialog=""
for _ in $(seq 1 120); do
  dialog="$(xdotool search --onlyvisible --name '^Save Map$' 2>/dev/null | head -1 || true)"
  [ -n "$dialog" ] && break
  timeout 5 xdotool windowactivate --sync "$main_window" || true
  xdotool key alt+s
  sleep 0.5  # between tries while the drawing goes on; the loop is bounded
done
[ -n "$dialog" ] || fail "the Save Map dialog did not open"
timeout 10 xdotool windowactivate --sync "$dialog" || fail "could not activate the dialog"

# The focus starts in the name box; the access key saves.
xdotool type --delay 30 bykeys
xdotool key alt+s

timeout 20 bash -c 'until [ -s Maps/bykeys.BMP ]; do sleep 0.1; done' || fail "Maps/bykeys.BMP was not written"
timeout 10 bash -c 'while xdotool search --onlyvisible --name "^Save Map$" >/dev/null 2>&1; do sleep 0.1; done' ||
  fail "the dialog did not close after Save"

timeout 120 env QT_QPA_PLATFORM=offscreen "$render" --size 1024x512 --centre 180 --scheme 0 --output "$work/expected.bmp" "$work/etopo5.raw" ||
  fail "quorvel-render failed"

if command -v compare >/dev/null; then
  differing="$(timeout 60 compare -metric AE Maps/bykeys.BMP expected.bmp null: 2>&1 || true)"
  [ "$differing" = "0" ] || fail "the saved map differs from quorvel-render's in $differing pixels"
else
  cmp -s Maps/bykeys.BMP expected.bmp || fail "the saved map differs from quorvel-render's"
fi

# File, Exit ends the program.
timeout 10 xdotool windowactivate --sync "$main_window" || true
xdotool key alt+f
wait_until 5 menu_open || fail "Alt+F opened no menu"
xdotool key x
timeout 15 tail --pid="$program_pid" -f /dev/null || fail "Exit did not end the program"
program_pid=""
echo "saved by key presses: Maps/bykeys.BMP matches quorvel-render"
