#!/usr/bin/env bash
# The real program under a window manager: a start-up script copies a large file from a slow
# FUSE folder (its progress window) and a file onto an existing one (the overwrite question).
# Both open centred over the main window, whose title bar is on the screen; neither can be
# maximised, and the progress window has its designed size. With $OV_SCREENSHOTS set, the progress window and the question
# are saved there once the time remaining shows.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
need_slow_source_and_openbox "placement needs a window manager"
start_xvfb
case $WORK in *_*) fail "the work folder $WORK holds a \"_\", which Folder() drops" ;; esac
start_openbox
# The slow source: 256 MiB behind reads that wait 20 ms each.
mount_slow_source 0.02
mkdir -p "$WORK/small" "$WORK/big-to" "$WORK/clash-to"
printf 'new\n' >"$WORK/small/one.txt"
printf 'old\n' >"$WORK/clash-to/one.txt"

export ORVANEL_HOME=$WORK/home
mkdir -p "$ORVANEL_HOME/Config"
printf '[FileCopy]\nCloseDialogAfterDone=0\n' >"$ORVANEL_HOME/Config/config.ini"
cat >"$WORK/script.txt" <<SCRIPT
FileListView1.Folder($WORK/slow)
FileListView1.SelectAll
FileListView1.CopyFileList
FileListView2.Folder($WORK/big-to)
FileListView2.PasteFileList
Application.Wait(7000)
FileListView3.Folder($WORK/small)
FileListView3.SelectAll
FileListView3.CopyFileList
FileListView4.Folder($WORK/clash-to)
FileListView4.PasteFileList
SCRIPT
"$ORVANEL" "-|SCRIPT|=$WORK/script.txt" >"$WORK/out.txt" 2>&1 &
PID=$!
AT_EXIT+=("kill -9 $PID 2>/dev/null")

MAIN=$(wait_window '^Orvanel [0-9.]+ beta' 30) || fail "no main window"
COPY=$(wait_window '^Orvanel - File copy' 30) || fail "no progress window"
# The time remaining shows after some seconds; the question comes later.
sleep 4.5
if [ -n "${OV_SCREENSHOTS:-}" ]; then
  mkdir -p "$OV_SCREENSHOTS"
  read -r fx fy fw fh < <(xwininfo -frame -id "$COPY" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}')
  import -window root -crop "${fw}x${fh}+${fx}+${fy}" +repage "$OV_SCREENSHOTS/copy-progress-estimate.png"
fi
QUESTION=$(wait_window '^Override$' 30) || fail "no overwrite question"
sleep 1

# geometry <window>: the client's x y width height on the screen
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}
# frame_top <window>: where the window manager's frame begins
frame_top() { xwininfo -frame -id "$1" | awk '/Absolute upper-left Y/ {print $NF}'; }
# centred <name> <window>: its centre within 40 pixels of the main window's
centred() {
  local x y w h mx my mw mh
  read -r x y w h < <(geometry "$2")
  read -r mx my mw mh < <(geometry "$MAIN")
  local dx=$(((x + w / 2) - (mx + mw / 2))) dy=$(((y + h / 2) - (my + mh / 2)))
  echo "$1: ${w}x${h} at $x,$y; main ${mw}x${mh} at $mx,$my; off centre by $dx,$dy"
  [ "${dx#-}" -le 40 ] && [ "${dy#-}" -le 40 ] || fail "$1 is not centred over the main window"
}
centred "progress window" "$COPY"
centred "overwrite question" "$QUESTION"
[ "$(frame_top "$MAIN")" -ge 0 ] || fail "the main window's title bar is above the screen"
# Neither window may be maximised: the window manager offers no such action for them.
for window in "$COPY" "$QUESTION"; do
  actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  case $actions in *MAXIMIZE*) fail "a maximise action is offered: $actions" ;; esac
done
xprop -id "$COPY" WM_NORMAL_HINTS | grep -q 'program specified maximum size: 542 by 406' ||
  fail "the progress window is not at its designed size: $(xprop -id "$COPY" WM_NORMAL_HINTS)"

[ -n "${OV_SCREENSHOTS:-}" ] && import -window root "$OV_SCREENSHOTS/placement-screen.png"
import -window root "$WORK/screen.png"
not_blank "$WORK/screen.png"
echo "PASS"
