#!/usr/bin/env bash
# The default keys of the real program, pressed with xdotool into the focused list of a window,
# each followed by a check of its effect: the file system, console queries (the console echoes
# to standard output once a start-up script ran), windows that open, and the log. Then a few
# keys stored in config.ini, one start each. Alt+F4 ends the main run.
#
# KEYS is the one list of keys: a key, the window whose list gets it, the preparation and the
# check. A key whose command or window is not built yet is not in it; what is built later adds
# its keys here.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb
case $WORK in *_*) fail "the work folder $WORK holds a \"_\", which Folder() drops" ;; esac

export HOME=$WORK/home ORVANEL_HOME=$WORK/ovhome
export XDG_DATA_HOME=$WORK/xdg XDG_CONFIG_HOME=$WORK/xdg XDG_DATA_DIRS=$WORK/xdg-none XDG_CONFIG_DIRS=$WORK/xdg-none
W=$WORK/w
OUT=$WORK/out.txt
mkdir -p "$HOME" "$ORVANEL_HOME/Config" "$XDG_DATA_HOME/applications"
# The text editor of F4 is a script that records its argument.
cat >"$WORK/record.sh" <<EOF
#!/bin/sh
printf '%s' "\$1" > "$WORK/record"
EOF
chmod +x "$WORK/record.sh"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=text/plain;\n' "$WORK/record.sh" \
  >"$XDG_DATA_HOME/applications/recorder.desktop"
printf '[Default Applications]\ntext/plain=recorder.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"

wait_path() { # <test> <path>
  for _ in $(seq 100); do test "-$1" "$2" && return 0; sleep 0.1; done
  fail "not test -$1 $2"
}
wait_gone_path() {
  for _ in $(seq 100); do [ ! -e "$1" ] && return 0; sleep 0.1; done
  fail "$1 still there"
}
# answer <title> <text>: replaces the text of the input box that opened and confirms; the
# main window has the focus again (without a window manager nobody gives it back)
answer() {
  wait_window "$1" 5 >/dev/null || fail "no window \"$1\""
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_gone "$1" 5 || fail "window \"$1\" still open"
  xdotool windowfocus --sync "$MAIN"
  sleep 0.3
}
# toggled_window <name> <key>: the key showed the window; pressed again in the list it hides it
toggled_window() {
  wait_window "$1" 5 >/dev/null || fail "no window \"$1\""
  xdotool windowfocus --sync "$MAIN" key --clearmodifiers "$2"
  wait_gone "$1" 5 || fail "window \"$1\" still open"
}
# closes the window named $1 that the key opened
expect_window() {
  local id
  id=$(wait_window "$1" 5) || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" key Escape
  wait_gone "$1" 5 || fail "window \"$1\" still open"
}

# script <lines...>: runs console lines, then gives window $FOCUS's list the focus again;
# prints the lines the console wrote
script() {
  local before
  before=$(wc -l <"$OUT")
  xdotool windowfocus --sync "$CONSOLE"
  sleep 0.2
  for line in "$@" "FileListView$FOCUS.Focused(1)"; do
    xdotool type --delay 2 "$line"
    xdotool key Return
  done
  xdotool key ctrl+r
  for _ in $(seq 100); do
    tail -n +$((before + 1)) "$OUT" | grep -q '^Focused := ' && break
    sleep 0.1
  done
  tail -n +$((before + 1)) "$OUT" | grep -v '^> '
  xdotool windowfocus --sync "$MAIN"
  sleep 0.3
}
# pick <window> <folder> <mask>: window's list shows folder with the mask's entries selected
pick() {
  FOCUS=$1
  local lines=("FileListView$1.Folder($W/$2)" "FileListView$1.SelectNone")
  [ -z "$3" ] || lines+=("FileListView$1.SelectWithMask($3)")
  script "${lines[@]}" >/dev/null
}
folder_is() { # <window> <folder>
  local got
  got=$(script "FileListView$1.Folder" | sed -n 's/^Folder  = //p')
  [ "$got" = "$2" ] || fail "window $1 shows \"$got\", not \"$2\""
}
# fill <folder> <names...>: the folder holds exactly these files (it stays: a list may show it)
fill() {
  local dir=$W/$1
  shift
  mkdir -p "$dir"
  find "$dir" -mindepth 1 -delete
  for f in "$@"; do echo "$f" >"$dir/$f"; done
}
# remains <folder> <names...>: Delete in the focused list leaves exactly these files, which
# tells what the key before it selected
remains() {
  local dir=$W/$1 got=
  shift
  xdotool key --clearmodifiers Delete
  for _ in $(seq 100); do
    got=$(ls "$dir" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$*" ] && { wait_gone "^Orvanel - File copy"; return 0; }
    sleep 0.1
  done
  fail "$dir holds \"$got\", not \"$*\""
}
query_is() { # <console line> <reply>
  local got
  got=$(script "$1" | grep -v '^Focused := ' | head -n1)
  [ "$got" = "$2" ] || fail "$1 replied \"$got\", not \"$2\""
}
shot() { import -window root "$WORK/$1.png"; }
differs() { # <shot> <shot>
  [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true)" != 0 ] || fail "$1 and $2 look the same"
}
color_changed() {
  local now
  now=$(script "FileListView1.Color" | sed -n 's/^Color  = //p')
  [ -n "$now" ] && [ "$now" != "$COLOR" ] || fail "the theme left the colour at \"$now\""
  COLOR=$now
}

mkdir -p "$W/one/sub" "$W/two" "$W/three" "$W/four" "$W/sel" "$W/cmp2" "$W/ref1" "$W/ref2"
for f in a c d e; do echo "$f" >"$W/one/$f.txt"; done
echo p >"$W/cmp2/p"
printf '[FileCopy]\nAskBeforeDelete=0\n' >"$ORVANEL_HOME/Config/config.ini"
printf 'FileListView1.Folder(%s/one)\nFileListView2.Folder(%s/two)\nFileListView3.Folder(%s/three)\nFileListView4.Folder(%s/four)\nFileListView1.Focused(1)\n' \
  "$W" "$W" "$W" "$W" >"$WORK/start.txt"

"$ORVANEL" "-|SCRIPT|=$WORK/start.txt" >"$OUT" 2>"$WORK/err.txt" &
PID=$!
MAIN=$(wait_window '^Orvanel [0-9.]+ beta') || fail "no main window"
# The X server's keymap turns Ctrl+Alt+F1..F12 into console switches and never delivers them
# (a desktop session does the same unless told otherwise). Set while a client is connected:
# the server resets its keymap when the last one leaves.
setxkbmap -option srvrkeys:none
sleep 3
for _ in $(seq 100); do grep -q '^Focused := ' "$OUT" && break; sleep 0.1; done
xdotool windowfocus --sync "$MAIN"
sleep 0.3
FOCUS=1
CONSOLE=

# key # window # preparation # check
KEYS=(
  'shift+ctrl+alt+c # 1 # true # CONSOLE=$(wait_window "^Console$" 5) || fail "no console"'
  'F2 # 1 # pick 1 one a.txt # answer "^Rename$" b.txt; wait_path f $W/one/b.txt'
  'F4 # 1 # pick 1 one b.txt # wait_path f $WORK/record; [ "$(cat $WORK/record)" = $W/one/b.txt ] || fail "editor got $(cat $WORK/record)"'
  'F5 # 1 # pick 1 one b.txt # sleep 0.5; xdotool key Down Return; wait_path f $W/two/b.txt; wait_gone "^Orvanel - File copy"'
  'F6 # 1 # pick 1 one c.txt # sleep 0.5; xdotool key Down Return; wait_path f $W/two/c.txt; wait_gone_path $W/one/c.txt; wait_gone "^Orvanel - File copy"'
  'F7 # 1 # pick 1 one "" # answer "^Create new folder" newdir; wait_path d $W/one/newdir'
  'F8 # 1 # pick 1 one d.txt # wait_gone_path $W/one/d.txt; wait_gone "^Orvanel - File copy"'
  'F9 # 1 # pick 1 one "" # answer "^Create new file" new1; wait_path f $W/one/new1'
  'shift+F9 # 1 # pick 1 one "" # answer "^Create new" z; wait_path f $W/one/z.zip'
  'Delete # 1 # pick 1 one e.txt # wait_gone_path $W/one/e.txt; wait_gone "^Orvanel - File copy"'
  'Return # 1 # pick 1 one sub # folder_is 1 $W/one/sub/'
  'BackSpace # 1 # pick 1 one/sub "" # folder_is 1 $W/one/'
  'ctrl+BackSpace # 1 # pick 1 one "" # folder_is 1 /'
  'shift+Home # 1 # pick 1 one "" # folder_is 1 $ORVANEL_HOME/'
  'shift+F7 # 1 # pick 1 one "" # expect_window "^Select directory"'
  'ctrl+a # 1 # fill sel x1 x2 x3; pick 1 sel "" # remains sel'
  'KP_Subtract # 1 # fill sel x1 x2 x3; pick 1 sel "*" # remains sel x1 x2 x3'
  'KP_Multiply # 1 # pick 1 sel x1 # remains sel x1'
  'KP_Add # 1 # fill sel x1 x2 y1; pick 1 sel "" # answer "^Select with mask$" "x*"; remains sel y1'
  'ctrl+c # 1 # fill sel x1 x2 x3; pick 1 sel "*" # true'
  'ctrl+v # 2 # pick 2 two "" # for f in x1 x2 x3; do wait_path f $W/two/$f; done; wait_gone "^Orvanel - File copy"'
  'ctrl+x # 3 # pick 3 three "" # for f in x1 x2 x3; do wait_path f $W/three/$f; wait_gone_path $W/sel/$f; done; wait_gone "^Orvanel - File copy"'
  'shift+ctrl+1 # 2 # fill cmp1 p q; pick 1 cmp1 ""; pick 2 cmp2 "" # FOCUS=1; script >/dev/null; remains cmp1 p'
  'shift+ctrl+2 # 1 # fill cmp1 p q; pick 2 cmp2 ""; pick 1 cmp1 "" # FOCUS=1; script >/dev/null; remains cmp1 p'
  'shift+ctrl+3 # 1 # fill cmp1 p q; pick 3 cmp2 ""; pick 1 cmp1 "" # FOCUS=1; script >/dev/null; remains cmp1 p'
  'shift+ctrl+4 # 1 # fill cmp1 p q; pick 4 cmp2 ""; pick 1 cmp1 "" # FOCUS=1; script >/dev/null; remains cmp1 p'
  'ctrl+r # 1 # pick 1 ref1 ""; script "FileListView1.WatchFolder(0)" >/dev/null; echo >$W/ref1/fresh # query_is "FileListView1.SelectWithMask(fresh)" "SelectWithMask:Done (fresh) (1 selected)"'
  'shift+ctrl+r # 1 # pick 2 ref2 ""; script "FileListView2.WatchFolder(0)" >/dev/null; pick 1 one ""; echo >$W/ref2/fresh # query_is "FileListView2.SelectWithMask(fresh)" "SelectWithMask:Done (fresh) (1 selected)"'
  'ctrl+alt+1 # 2 # pick 1 one ""; pick 2 two "" # folder_is 1 $W/two/; folder_is 2 $W/one/'
  'ctrl+alt+2 # 1 # pick 2 two ""; pick 1 one "" # folder_is 1 $W/two/; folder_is 2 $W/one/'
  'ctrl+alt+3 # 1 # pick 3 three ""; pick 1 one "" # folder_is 1 $W/three/; folder_is 3 $W/one/'
  'ctrl+alt+4 # 1 # pick 4 four ""; pick 1 one "" # folder_is 1 $W/four/; folder_is 4 $W/one/'
  'ctrl+alt+F1 # 2 # pick 1 one ""; pick 2 two "" # folder_is 2 $W/one/'
  'ctrl+alt+F2 # 1 # pick 2 two ""; pick 1 one "" # folder_is 1 $W/two/'
  'ctrl+alt+F3 # 1 # pick 3 three ""; pick 1 one "" # folder_is 1 $W/three/'
  'ctrl+alt+F4 # 1 # pick 4 four ""; pick 1 one "" # folder_is 1 $W/four/'
  'shift+ctrl+alt+l # 1 # pick 1 one "" # toggled_window "^Debug$" shift+ctrl+alt+l'
  'shift+ctrl+alt+2 # 1 # COLOR=$(script "FileListView1.Color" | sed -n "s/^Color  = //p") # color_changed'
  'shift+ctrl+alt+3 # 1 # true # color_changed'
  'shift+ctrl+alt+1 # 1 # true # color_changed'
  'ctrl+F1 # 1 # pick 1 one ""; shot style0 # shot style1; differs style0 style1'
  'ctrl+F2 # 1 # true # shot style2; differs style1 style2'
  'ctrl+F3 # 1 # true # shot style3; differs style2 style3'
  'ctrl+F4 # 1 # true # shot style4; differs style3 style4'
  'ctrl+F6 # 1 # pick 1 one "" # query_is "FileListView1.SortType" "SortType  = fsFileSize"'
  'ctrl+F5 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileName"'
  'ctrl+F7 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileDate"'
  'ctrl+F8 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileTypeName"'
  'ctrl+F9 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileAttr"'
  'ctrl+F10 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileCreated"'
  'ctrl+F11 # 1 # true # query_is "FileListView1.SortType" "SortType  = fsFileAccessed"'
  'alt+F9 # 1 # query_is "FileListView1.CalcSubFolderSize" "CalcSubFolderSize  = False" # query_is "FileListView1.CalcSubFolderSize" "CalcSubFolderSize  = True"'
  'ctrl+alt+F10 # 1 # shot tree0 # shot tree1; differs tree0 tree1'
  'ctrl+alt+Return # 1 # pick 1 one "" # expect_window "^Drive properties$"'
  'F1 # 1 # true # true' # no help file: the log says so, read after the close
  'alt+F4 # 1 # true # wait_exit $PID 30 || fail "exit code $? after Alt+F4"'
)

for row in "${KEYS[@]}"; do
  IFS='#' read -r key window prepare check <<<"$row"
  key=$(echo $key)
  window=$(echo $window)
  echo "-- $key"
  FOCUS=$window
  eval "$prepare"
  FOCUS=$window
  xdotool windowfocus --sync "$MAIN"
  xdotool key --clearmodifiers "$key"
  sleep 0.5
  eval "$check"
done
grep -q 'Could not find the help file' "$ORVANEL_HOME/Logs/Log.txt" || fail "F1 did not look for the help"

# stored_key <setting=value> <key> <folder made by New folder>: a start with that setting
stored_key() {
  printf '[FileCopy]\nAskBeforeDelete=0\n[ShortCut]\n%s\n' "$1" >"$ORVANEL_HOME/Config/config.ini"
  "$ORVANEL" "$W/one" >>"$OUT" 2>>"$WORK/err.txt" &
  PID=$!
  MAIN=$(wait_window '^Orvanel [0-9.]+ beta') || fail "no main window"
  sleep 3
  xdotool windowfocus --sync "$MAIN" mousemove 350 300 click 1
  sleep 0.3
  echo "-- stored $1: $2"
  xdotool key --clearmodifiers "$2"
  answer "^Create new folder" "$3"
  wait_path d "$W/one/$3"
  kill -TERM $PID
  wait_exit $PID || fail "exit code $? after SIGTERM"
}
stored_key MainForm_FilePopup_New_Folder=24629 shift+ctrl+5 by-shift-ctrl-5
stored_key MainForm_FilePopup_New_Folder=111 KP_Divide by-pad-slash
stored_key MainForm_FilePopup_New_Folder=8201 shift+Tab by-shift-tab
stored_key MainForm_FilePopup_New_Folder=24584 shift+ctrl+BackSpace by-shift-ctrl-back

echo "-- stored parent folder on Shift+Ctrl+K"
printf '[FileCopy]\nAskBeforeDelete=0\n[ShortCut]\nMainForm_MainMenu_EditMenu_GoToParentFolder=24651\n' >"$ORVANEL_HOME/Config/config.ini"
printf 'FileListView1.Folder(%s/one/sub)\nFileListView1.Focused(1)\n' "$W" >"$WORK/start.txt"
"$ORVANEL" "-|SCRIPT|=$WORK/start.txt" >"$OUT" 2>>"$WORK/err.txt" &
PID=$!
MAIN=$(wait_window '^Orvanel [0-9.]+ beta') || fail "no main window"
sleep 3
xdotool windowfocus --sync "$MAIN"
xdotool key --clearmodifiers shift+ctrl+alt+c
CONSOLE=$(wait_window "^Console$" 5) || fail "no console"
FOCUS=1
xdotool windowfocus --sync "$MAIN" key --clearmodifiers BackSpace
sleep 0.5
folder_is 1 "$W/one/sub/"
xdotool key --clearmodifiers shift+ctrl+k
sleep 0.5
folder_is 1 "$W/one/"
xdotool key --clearmodifiers alt+F4
wait_exit $PID 30 || fail "exit code $? after Alt+F4"
echo "PASS"
