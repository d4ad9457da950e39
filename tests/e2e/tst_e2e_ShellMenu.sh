#!/usr/bin/env bash
# The system context menu of the real program with other programs on the X clipboard: its Copy
# read back with xclip in GNOME's format, and a file list that xclip sets as text/uri-list pasted
# from the menu of the folder itself. A screenshot shows the menu with Open with.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
SHOT_DIR=${OV_SCREENSHOT_DIR:-}
start_xvfb
export HOME=$WORK/home ORVANEL_HOME=$WORK/ovhome XDG_DATA_HOME=$WORK/home/.local/share
ONE=$WORK/one OTHER=$WORK/other
mkdir -p "$ORVANEL_HOME/Config" "$ONE" "$OTHER" "$XDG_DATA_HOME/applications"
printf '[General]\nConfiguration_General_UseWindowsContextMenu=1\n' >"$ORVANEL_HOME/Config/config.ini"
echo "a b" >"$ONE/a b.txt"
echo "theirs" >"$OTHER/their file.txt"
# An editor the desktop lists for text, as an installation's desktop database names it.
printf '[Desktop Entry]\nType=Application\nName=Plain Editor\nExec=true %%F\nIcon=accessories-text-editor\nMimeType=text/plain;\n' \
  >"$XDG_DATA_HOME/applications/ov-plain-editor.desktop"
printf '[MIME Cache]\ntext/plain=ov-plain-editor.desktop;\n' >"$XDG_DATA_HOME/applications/mimeinfo.cache"

# The first entry of window 1's list and empty space below its entries.
ROW_XY="215 102"
EMPTY_XY="350 300"
clip() { xclip -o -selection clipboard -t "$1" 2>/dev/null; }

"$ORVANEL" "$ONE" >"$WORK/out.log" 2>&1 &
PID=$!
wait_window '^Orvanel [0-9.]+ beta' >/dev/null || fail "no main window"
sleep 3

echo "-- Copy from the system menu of one file"
xdotool mousemove $ROW_XY click 1
sleep 0.3
xdotool click 3
sleep 0.8
xdotool key Down Down Right   # Open, Open with: its applications
sleep 0.8
import -window root "$WORK/menu.png"
not_blank "$WORK/menu.png"
[ -z "$SHOT_DIR" ] || convert "$WORK/menu.png" -crop 420x210+150+80 +repage "$SHOT_DIR/system-context-menu.png"
xdotool key Left Down Down Return   # back, Cut, Copy
sleep 0.5
[ "$(clip x-special/gnome-copied-files)" = "$(printf 'copy\nfile://%s/a%%20b.txt' "$ONE")" ] ||
  fail "GNOME list: $(clip x-special/gnome-copied-files)"
clip text/uri-list | grep -qx "file://$ONE/a%20b.txt.\?" || fail "URI list: $(clip text/uri-list)"

echo "-- Paste what xclip put on the clipboard"
printf 'file://%s/their%%20file.txt\n' "$OTHER" | xclip -selection clipboard -t text/uri-list 2>/dev/null
sleep 0.3
xdotool mousemove $EMPTY_XY click 1   # nothing selected: the menu of the folder itself
sleep 0.3
xdotool click 3
sleep 0.8
xdotool key Down Down Down Down Down Return   # Open, Open with, Cut, Copy, Paste
for _ in $(seq 100); do [ -f "$ONE/their file.txt" ] && break; sleep 0.1; done
[ "$(cat "$ONE/their file.txt" 2>/dev/null)" = theirs ] || fail "pasted file missing"
[ -f "$OTHER/their file.txt" ] || fail "the source went"
[ -f "$ONE/a b.txt" ] || fail "the copied file went"

kill -TERM $PID
wait_exit $PID || fail "exit code $? after SIGTERM"
echo "PASS"
