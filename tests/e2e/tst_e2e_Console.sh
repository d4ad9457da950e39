#!/usr/bin/env bash
# The console as a user drives it: opened from the View menu, a typed script sends window 2 to
# a folder and sorts it (Ctrl+R runs it), the Black theme darkens the lists, and
# Application.Terminate closes the program normally, saving what the script changed.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb
case $WORK in *_*) fail "the work folder $WORK holds a \"_\", which Folder() drops" ;; esac

export ORVANEL_HOME=$WORK/home
mkdir -p "$ORVANEL_HOME/Config" "$WORK/data/sub"
: >"$ORVANEL_HOME/Config/config.ini"   # no first-start question
head -c 3000 /dev/zero >"$WORK/data/big.txt"
head -c 10 /dev/zero >"$WORK/data/small.txt"

"$ORVANEL" "$WORK" >"$WORK/out.txt" 2>&1 &
PID=$!
MAIN=$(wait_window '^Orvanel [0-9.]+ beta') || fail "no main window"
sleep 3              # the splash closes itself after 2.5 s

# The menu bar by keyboard: Alt, then View (third), its first item is Console.
xdotool windowfocus --sync "$MAIN"
xdotool key alt; sleep 0.3; xdotool key Right Right Down Return
CONSOLE=$(wait_window '^Console$' 5) || fail "the View menu did not open the console"
xdotool windowfocus --sync "$CONSOLE"
xdotool type --delay 5 "FileListView2.Folder($WORK/data)"
xdotool key Return
xdotool type --delay 5 'FileListView2.SortType(fsFileSize)'
xdotool key ctrl+r
sleep 1
import -window root "$WORK/before.png"
not_blank "$WORK/before.png"

# View, Themes (second item), its submenu, Black (second item).
xdotool windowfocus --sync "$MAIN"
xdotool key alt; sleep 0.3; xdotool key Right Right Down Down Right Down Return
sleep 1
import -window root "$WORK/after.png"
brightness() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }
awk -v b="$(brightness "$WORK/before.png")" -v a="$(brightness "$WORK/after.png")" 'BEGIN { exit !(a < b - 0.2) }' ||
  fail "the Black theme did not darken the window ($(brightness "$WORK/before.png") -> $(brightness "$WORK/after.png"))"

xdotool windowfocus --sync "$CONSOLE"
xdotool type --delay 5 'Application.Terminate'
xdotool key ctrl+r
wait_exit $PID 30 || fail "exit code $? after Application.Terminate"

INI=$ORVANEL_HOME/Config/config.ini
# ini_has <section> <line>: the section of config.ini holds that line
ini_has() { awk -v sec="[$1]" -v want="$2" '$0 == sec { s = 1; next } /^\[/ { s = 0 } s && $0 == want { f = 1 } END { exit !f }' "$INI"; }
ini_has FileView2 "Folder=$WORK/data/" || fail "window 2's folder was not the script's"
ini_has FileView2 "SortType=3" || fail "window 2 was not sorted by size"
ini_has FileView1 "BackgroundColor=0" || fail "the Black theme did not reach window 1"
[ -f "$ORVANEL_HOME/Logs/Log.txt" ] || fail "no log written: the program did not close normally"
echo "PASS"
