#!/usr/bin/env bash
# Entries dragged with the mouse out of a ZIP window and out of a RAR window onto another window
# are extracted there: onto the empty space of a folder window, then onto a folder entry of it.
# The files, an empty folder included, are checked on disk, and the archives stay as they were.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb
export HOME=$WORK/home ORVANEL_HOME=$WORK/ovhome
ONE=$WORK/one
mkdir -p "$HOME" "$ORVANEL_HOME" "$ONE"
FIXTURES=$(cd "$(dirname "$0")/../archives/data/rar" && pwd)
cp "$FIXTURES/rar.rar" "$ONE/"
(cd "$WORK" && mkdir -p make/docs make/empty && printf 'alpha data\n' >make/alpha.txt \
  && printf 'beta data\n' >make/docs/beta.txt && cd make && zip -qr "$ONE/pack.zip" alpha.txt docs empty)
SUMS=$(sha256sum "$ONE"/*)

# wait_path <test> <path>: waits up to 10 s for test -<test> path
wait_path() {
  for _ in $(seq 100); do test "-$1" "$2" && return 0; sleep 0.1; done
  fail "not test -$1 $2"
}
# has <path> <text>: the file holds exactly the text and a line end (LF or CR LF)
has() { [ "$(tr -d '\r' <"$1")" = "$2" ] || fail "$1 does not hold '$2'"; }
# drag <x y> <x y>: presses the left button on the first point and moves to the second in
# steps, so that the program sees a drag start, and releases it there
drag() {
  local x=$1 y=$2 tx=$3 ty=$4
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 20); do
    xdotool mousemove $((x + (tx - x) * i / 20)) $((y + (ty - y) * i / 20))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
}
# The panes of the 1280x800 screen: window 1's list (its first row at y 102, the rows 18 pixels
# apart), window 2's list, which shows HOME.
ONE_EMPTY="300 250"
ONE_ROW1="210 102"
TWO_EMPTY="900 300"
TWO_ROW2="770 120"
COPY_WINDOW='^Orvanel - File copy'
select_all() { xdotool mousemove $ONE_EMPTY click 1; sleep 0.3; xdotool key ctrl+a; sleep 0.3; }

"$ORVANEL" "$ONE/pack.zip" >"$WORK/out.log" 2>&1 &
PID=$!
wait_window '^Confirmation' >/dev/null || fail "no first-start question"
xdotool key Return
wait_window '^Orvanel [0-9.]+ beta' >/dev/null || fail "no main window"
sleep 3

echo "-- Every entry of the ZIP window dragged onto window 2's empty space"
select_all
drag $ONE_ROW1 $TWO_EMPTY
wait_path f "$HOME/docs/beta.txt"
wait_path f "$HOME/alpha.txt"
has "$HOME/alpha.txt" "alpha data"
has "$HOME/docs/beta.txt" "beta data"
wait_path d "$HOME/empty"
wait_gone "$COPY_WINDOW" || fail "copy window still open"

echo "-- Every entry of the RAR window dragged onto window 2's folder entry docs"
sleep 1
xdotool mousemove $ONE_EMPTY click 1
sleep 0.3
xdotool key BackSpace          # window 1 back in the folder of the archives
sleep 1
xdotool type --delay 50 "rar"
sleep 0.3
xdotool key Return             # opens rar.rar as a folder
sleep 2
select_all
drag $ONE_ROW1 $TWO_ROW2       # window 2 lists .dbus, docs, empty, alpha.txt
wait_path f "$HOME/docs/testdir/test.txt"
wait_path f "$HOME/docs/test.txt"
has "$HOME/docs/test.txt" "test text document"
has "$HOME/docs/testdir/test.txt" "test text document"
wait_path d "$HOME/docs/testemptydir"
[ "$(readlink "$HOME/docs/testlink")" = test.txt ] || fail "link entry not extracted as a link"
wait_gone "$COPY_WINDOW" || fail "copy window still open"

[ "$(sha256sum "$ONE"/*)" = "$SUMS" ] || fail "an archive changed"
import -window root "$WORK/end.png"
not_blank "$WORK/end.png"
kill -TERM $PID
wait_exit $PID || fail "exit code $? after SIGTERM"
echo "PASS"
