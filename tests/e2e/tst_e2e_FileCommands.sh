#!/usr/bin/env bash
# The file commands of the real program, driven with the mouse and keys: a new folder and a text
# file from the list's context menu, a rename, "Copy to ..." window 2, "Move to ..." back into
# the focused folder of window 1 and a delete, with the file system checked after each step.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb
export HOME=$WORK/home ORVANEL_HOME=$WORK/ovhome
ONE=$WORK/one
mkdir -p "$HOME" "$ORVANEL_HOME" "$ONE"

# wait_path <test> <path>: waits up to 10 s for test -<test> path
wait_path() {
  for _ in $(seq 100); do test "-$1" "$2" && return 0; sleep 0.1; done
  fail "not test -$1 $2"
}
COPY_WINDOW='^Orvanel - File copy'
# The panes of the 1280x800 screen: empty space of window 1's and window 2's lists.
ONE_XY="350 300"
TWO_XY="900 300"
# focus_list <x y> <name>: focuses the list at x y and selects the entry typed (none if empty)
focus_list() {
  xdotool mousemove $1 click 1
  sleep 0.3
  [ -z "$2" ] || { xdotool type --delay 50 "$2"; sleep 0.3; }
}
context_menu() { xdotool mousemove $1 click 3; sleep 0.5; }
file_menu() { xdotool mousemove 20 8 click 1; sleep 0.5; }
# answer <text>: replaces the input box's text and confirms
answer() {
  wait_window '.' >/dev/null
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  sleep 0.5
}

"$ORVANEL" "$ONE" >"$WORK/out.log" 2>&1 &
PID=$!
wait_window '^Confirmation' >/dev/null || fail "no first-start question"
xdotool key Return
wait_window '^Orvanel [0-9.]+ beta' >/dev/null || fail "no main window"
sleep 3

echo "-- New folder from the context menu of window 1"
focus_list "$ONE_XY" ""
context_menu "$ONE_XY"
xdotool key Down Right Return   # New > Folder
answer "Docs"
wait_path d "$ONE/Docs"

echo "-- New text file: the extension is added"
context_menu "$ONE_XY"
xdotool key Down Right Down Down Return   # New > (Folder) File, Text file
answer "notes"
wait_path f "$ONE/notes.txt"

echo "-- Rename from the File menu"
focus_list "$ONE_XY" "notes"
file_menu
xdotool key Down Down Down Down Down Return   # Edit, Copy to, Move to, Delete, Rename
answer "final.txt"
wait_path f "$ONE/final.txt"
[ ! -e "$ONE/notes.txt" ] || fail "old name still there"

echo "-- Copy to window 2"
sleep 1
focus_list "$ONE_XY" "final"
file_menu
xdotool key Down Down Return   # Edit, Copy to
sleep 0.5
xdotool key Down Return        # the first window item enabled: Window 2
wait_path f "$HOME/final.txt"
[ -f "$ONE/final.txt" ] || fail "copy removed the source"
# The progress window closes itself once the lists are reloaded; clicks must not land on it.
wait_gone "$COPY_WINDOW" || fail "copy window still open"

echo "-- Move back into the focused folder of window 1"
sleep 1
focus_list "$ONE_XY" "Docs"
focus_list "$TWO_XY" "final"
file_menu
xdotool key Down Down Down Return   # Edit, Copy to, Move to
sleep 0.5
xdotool key Down Return             # Window 1
wait_path f "$ONE/Docs/final.txt"
for _ in $(seq 100); do [ ! -e "$HOME/final.txt" ] && break; sleep 0.1; done
[ ! -e "$HOME/final.txt" ] || fail "moved file still in window 2's folder"
wait_gone "$COPY_WINDOW" || fail "move window still open"

echo "-- Delete the folder"
sleep 1
focus_list "$ONE_XY" "Docs"
file_menu
xdotool key Down Down Down Return   # (Edit is off for a folder) Copy to, Move to, Delete
wait_window '^Confirmation' >/dev/null || fail "no delete confirmation"
sleep 0.5
xdotool key shift+Tab space   # the focus starts on No; Yes is before it
for _ in $(seq 100); do [ ! -e "$ONE/Docs" ] && break; sleep 0.1; done
[ ! -e "$ONE/Docs" ] || fail "folder not deleted"
[ -f "$ONE/final.txt" ] || fail "delete took another entry"

import -window root "$WORK/end.png"
not_blank "$WORK/end.png"
kill -TERM $PID
wait_exit $PID || fail "exit code $? after SIGTERM"
echo "PASS"
