#!/usr/bin/env bash
# The program started as the desktop menu starts it, for a new user: the desktop entry's
# Exec line, from the unpacked package, on a private X server, with HOME and the XDG
# folders in an empty scratch folder. The working folder appears with the real ETOPO5
# data converted into it and the window names that file; a second start converts
# nothing; a user's own file in the documents folder is kept and used; without the
# packaged grid the program still starts, with its message.
#   menu_start_test.sh BUILD_DIR APP_ID PACKAGED_GRID
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/unpacked_package.sh"
source "$here/../support/x_session.sh"
app_id="$2"
grid="$3"
require_tools cpack Xvfb xdotool xprop openbox xdg-user-dir
program=""
stop_program() {
  [ -n "$program" ] || return 0
  kill "$program" 2>/dev/null || true
  timeout 10 tail --pid="$program" -f /dev/null || kill -9 "$program" 2>/dev/null || true
  program=""
}
cleanup() {
  stop_program
  stop_x_session
  rm -rf "$WORK"
}
trap cleanup EXIT
unpack_package "$1"

exec_line="$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/$app_id.desktop")"
[[ "$exec_line" == /* ]] || fail "the desktop entry's Exec line '$exec_line' is not a full path"
[ -r "$grid" ] || fail "$grid is missing (Debian package ferret-datasets)"
timeout 120 "$ROOT/usr/bin/etopo5-import" "$grid" "$WORK/expected.raw"

# Notifications are recorded instead of shown: the launcher's notice is checked by them.
mkdir -p "$WORK/stubs"
cat >"$WORK/stubs/notify-send" <<STUB
#!/bin/sh
echo "\$*" >>"$WORK/notifications"
STUB
chmod +x "$WORK/stubs/notify-send"
touch "$WORK/notifications"

# new_home NAME: an empty home folder with its XDG folders inside it.
new_home() {
  export HOME="$WORK/$1"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_RUNTIME_DIR="$WORK/$1-runtime"
  mkdir -p "$HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# launch [COMMAND...]: runs the Exec line, through COMMAND when given, in the background.
launch() {
  (cd / && PATH="$WORK/stubs:$PATH" exec "$@" "$ROOT$exec_line") >"$WORK/program.log" 2>&1 &
  program=$!
}

# expect_window FOLDER TITLE: a window titled TITLE appears, of the program running in
# FOLDER; then the program is ended.
expect_window() {
  local folder="$1" title="$2" window caption
  window="$(wait_for_window "^$title" 30)" ||
    fail "no window '$title' appeared: $(cat "$WORK/program.log")"
  caption="$(xdotool getwindowname "$window")"
  [ "$caption" = "$title" ] || fail "the window's title is '$caption', not '$title'"
  [ "$(readlink "/proc/$program/cwd")" = "$folder" ] ||
    fail "the program runs in $(readlink "/proc/$program/cwd"), not in $folder"
  stop_program
}

# start_from_menu FOLDER FILE: the map window appears, naming FILE, run in FOLDER.
start_from_menu() {
  launch
  expect_window "$1" "Quorvel - v 0.25  -  Reading data from $2"
}

start_x_session 1280x800

# A new user: the home folder is the documents folder.
new_home fresh
folder="$HOME/Quorvel"
start_from_menu "$folder" etopo5.raw
cmp "$WORK/expected.raw" "$folder/etopo5.raw" || fail "etopo5.raw is not etopo5-import's conversion"
[ "$(ls -A "$folder")" = etopo5.raw ] || fail "the folder holds more than etopo5.raw: $(ls -A "$folder")"
grep -q "$folder/etopo5.raw" "$WORK/notifications" || fail "the conversion was not announced"
echo "first start: $folder/etopo5.raw converted and shown"

# The second start finds the file and converts nothing.
before="$(stat -c '%i %y %s' "$folder/etopo5.raw")"
notices="$(wc -l <"$WORK/notifications")"
start_from_menu "$folder" etopo5.raw
[ "$(stat -c '%i %y %s' "$folder/etopo5.raw")" = "$before" ] || fail "etopo5.raw was written again"
[ "$(wc -l <"$WORK/notifications")" = "$notices" ] || fail "a second conversion was announced"
echo "second start: the same etopo5.raw, no conversion"

# A user with a documents folder that already holds an ETOPO5 file of their own.
new_home owner
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Documents/Quorvel"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
folder="$HOME/Documents/Quorvel"
head -c $((2160 * 8640)) /dev/urandom >"$folder/ETOPO5.DAT"
sum="$(md5sum <"$folder/ETOPO5.DAT")"
start_from_menu "$folder" ETOPO5.DAT
[ "$(ls -A "$folder")" = ETOPO5.DAT ] || fail "the folder holds more than ETOPO5.DAT: $(ls -A "$folder")"
[ "$(md5sum <"$folder/ETOPO5.DAT")" = "$sum" ] || fail "the user's ETOPO5.DAT was changed"
echo "own file: $folder/ETOPO5.DAT kept and shown"

# Without the packaged grid, hidden in a mount namespace of the launcher's own: the
# folder is made and left empty, and the program's own message, which names the folder
# it runs in, appears.
new_home bare
folder="$HOME/Quorvel"
mkdir "$WORK/empty"
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: without the packaged grid (hiding it needs root and mount namespaces)"
  exit 0
fi
launch unshare -m sh -c 'mount --bind "$1" "$2" && exec "$3"' hide "$WORK/empty" "$(dirname "$grid")"
expect_window "$folder" "Missing ETOPO5 file"
[ -z "$(ls -A "$folder")" ] || fail "the folder is not empty without the grid: $(ls -A "$folder")"
echo "no grid: $folder made, the program's message shown"
