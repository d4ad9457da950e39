#!/usr/bin/env bash
# The real program runs a console script given with -|SCRIPT|=: it lists a folder in window 1,
# copies its files to window 2's folder and terminates; the replies come on standard output.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb
case $WORK in *_*) fail "the work folder $WORK holds a \"_\", which Folder() drops" ;; esac

export ORVANEL_HOME=$WORK/home
mkdir -p "$ORVANEL_HOME/Config" "$WORK/from" "$WORK/to"
: >"$ORVANEL_HOME/Config/config.ini"   # no first-start question
printf 'one\n' >"$WORK/from/one.txt"
head -c 200000 /dev/urandom >"$WORK/from/two.bin"
cat >"$WORK/script.txt" <<SCRIPT
// copies window 1's files to window 2
FileListView1.Folder($WORK/from)
FileListView1.SelectAll
FileListView1.CopyFileList
FileListView2.Folder($WORK/to)
FileListView2.PasteFileList
Bogus
Application.Wait(2000)
FileListView2.LoadCurrentFolder
FileListView2.SelectWithMask(*.*)
Application.Terminate
FileListView1.SelectNone
SCRIPT

"$ORVANEL" "-|SCRIPT|=$WORK/script.txt" >"$WORK/out.txt" 2>"$WORK/err.txt" &
PID=$!
wait_exit $PID 60 || fail "exit code $? (stderr: $(cat "$WORK/err.txt"))"

cat >"$WORK/expected.txt" <<EXPECTED
Folder := $WORK/from/
SelectAll:Done
CopyFileList:Done
Folder := $WORK/to/
PasteFileList:Done
Unknown command Application.Bogus
Wait - Done
LoadCurrentFolder:Done
SelectWithMask:Done (*.*) (2 selected)
EXPECTED
diff "$WORK/expected.txt" "$WORK/out.txt" || fail "standard output differs (above)"
cmp "$WORK/from/one.txt" "$WORK/to/one.txt" || fail "one.txt not copied"
cmp "$WORK/from/two.bin" "$WORK/to/two.bin" || fail "two.bin not copied"
[ -f "$ORVANEL_HOME/Logs/Log.txt" ] || fail "no log written: the program did not close normally"
grep -q '^HorizontalSplit=' "$ORVANEL_HOME/Config/config.ini" || fail "configuration not saved at close"
echo "PASS"
