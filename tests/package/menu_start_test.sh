#!/usr/bin/env bash
# The program started as the desktop menu starts it, for a new user: the desktop entry's
# Exec line, from the unpacked package, on a private X server, with HOME and the XDG
# folders in an empty scratch folder. The working folder appears with the real ETOPO5
# data converted into it and the window names that file; a second start converts
# nothing; a user's own file in the documents folder is kept and used.
#   menu_start_test.sh BUILD_DIR APP_ID
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/unpacked_package.sh"
source "$here/../map_window/x_session.sh"
app_id="$2"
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
grid=/usr/share/ferret-vis/data/etopo5.cdf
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

# start_from_menu FOLDER FILE: runs the Exec line and waits for the window, which must
# run in FOLDER and name FILE in its caption.
start_from_menu() {
  local folder="$1" file="$2" window caption
  (cd / && PATH="$WORK/stubs:$PATH" exec "$ROOT$exec_line") >"$WORK/program.log" 2>&1 &
  program=$!
  window="$(wait_for_window '^Quorvel - v' 30)" ||
    fail "no window appeared: $(cat "$WORK/program.log")"
  caption="$(xdotool getwindowname "$window")"
  [ "$caption" = "Quorvel - v 0.25  -  Reading data from $file" ] ||
    fail "the window's caption is '$caption', not naming $file"
  [ "$(readlink "/proc/$program/cwd")" = "$folder" ] ||
    fail "the program runs in $(readlink "/proc/$program/cwd"), not in $folder"
  stop_program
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
