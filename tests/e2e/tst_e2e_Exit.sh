#!/usr/bin/env bash
# Closing the real program always ends it: with a copy still running (its source a slow FUSE
# folder) and with an ended job's window kept open ("close this window after copy progress is
# done" off), each closed by the close box (the window manager's Alt+F4), by SIGTERM and by the
# console's Application.Terminate. The close box asks once whether to stop the running job: No
# keeps it running, Yes ends the program. SIGTERM also ends a job that waits for the overwrite
# question, keeping the existing file. Each ends with exit status 0 within 20 s and a Log.txt.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
need_slow_source_and_openbox "the close box needs a window manager"
start_xvfb
case $WORK in *_*) fail "the work folder $WORK holds a \"_\", which Folder() drops" ;; esac
start_openbox
# The slow source: 256 MiB behind reads that wait 50 ms each (a few MiB/s).
mount_slow_source 0.05
mkdir -p "$WORK/small"
printf 'new\n' >"$WORK/small/one.txt"

COPY_WINDOW='^Orvanel - File copy'
MAIN_WINDOW='^Orvanel [0-9.]+ beta'

# start_program <case> <source folder> [script lines...]: a fresh application folder whose
# start-up script copies the source folder's files into $TO and then runs the extra lines
start_program() {
  local name=$1 from=$2
  shift 2
  HOME_DIR=$WORK/$name
  TO=$HOME_DIR/to
  mkdir -p "$HOME_DIR/Config" "$TO"
  printf '[FileCopy]\nCloseDialogAfterDone=0\n' >"$HOME_DIR/Config/config.ini"
  {
    echo "FileListView1.Folder($from)"
    echo "FileListView1.SelectAll"
    echo "FileListView1.CopyFileList"
    echo "FileListView2.Folder($TO)"
    echo "FileListView2.PasteFileList"
    for line in "$@"; do echo "$line"; done
  } >"$HOME_DIR/script.txt"
  ORVANEL_HOME=$HOME_DIR "$ORVANEL" "-|SCRIPT|=$HOME_DIR/script.txt" >"$HOME_DIR/out.txt" 2>&1 &
  PID=$!
  wait_window "$COPY_WINDOW" 30 >/dev/null || fail "$name: no copy window"
}

# still_copying <case>: the copy from the slow source has not finished
still_copying() {
  kill -0 $PID 2>/dev/null || fail "$1: the program ended early"
  local size
  size=$(stat -c %s "$TO/big.bin" 2>/dev/null || echo 0)
  [ "$size" -lt $((256 * 1024 * 1024)) ] || fail "$1: the copy ended before the close"
  wait_window "$COPY_WINDOW" 1 >/dev/null || fail "$1: the copy window is gone"
}

# copy_ended <case>: the small copy is complete and its window stays open
copy_ended() {
  for _ in $(seq 100); do cmp -s "$WORK/small/one.txt" "$TO/one.txt" && break; sleep 0.1; done
  cmp -s "$WORK/small/one.txt" "$TO/one.txt" || fail "$1: the small copy did not end"
  sleep 2
  wait_window "$COPY_WINDOW" 1 >/dev/null || fail "$1: the ended job's window closed itself"
}

close_box() {
  local main
  main=$(wait_window "$MAIN_WINDOW" 5) || fail "no main window"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers alt+F4
}

# no_partial_copy <case>: the stopped copy left nothing under its name and no temporary file
no_partial_copy() {
  [ ! -e "$TO/big.bin" ] || fail "$1: the stopped copy left a partial big.bin"
  if ls -A "$TO" | grep -q '^\.ovtmp-'; then fail "$1: the stopped copy left a temporary file"; fi
}

# ended_well <case> <seconds>: exit status 0 within the time, Log.txt written, the source intact
ended_well() {
  local name=$1 seconds=$2 code=0
  wait_exit $PID "$seconds" || code=$?
  [ "$code" -eq 0 ] || fail "$name: exit status $code ($(tail -n 5 "$HOME_DIR/out.txt"))"
  [ -f "$HOME_DIR/Logs/Log.txt" ] || fail "$name: no Log.txt: the program did not end normally"
  if grep -q 'Workers still running' "$HOME_DIR/Logs/Log.txt"; then fail "$name: a worker was left running"; fi
  [ "$(stat -c %s "$WORK/data/big.bin")" -eq $((256 * 1024 * 1024)) ] || fail "$name: the source changed"
  cmp -s "$WORK/small/one.txt" <(printf 'new\n') || fail "$name: the small source changed"
  echo "ok: $name"
}

echo "-- A running copy, the close box: No keeps it running, Yes ends the program"
start_program running-closebox "$WORK/slow"
sleep 1
still_copying running-closebox
close_box
wait_window '^Confirmation' 10 >/dev/null || fail "running-closebox: the close did not ask"
sleep 0.5
import -window root "$WORK/question.png"
not_blank "$WORK/question.png"
xdotool key Escape
sleep 1
wait_gone '^Confirmation' 5 || fail "running-closebox: Escape did not answer the question"
still_copying running-closebox
wait_window "$MAIN_WINDOW" 1 >/dev/null || fail "running-closebox: No hid the main window"
close_box
wait_window '^Confirmation' 10 >/dev/null || fail "running-closebox: the second close did not ask"
sleep 0.5
xdotool key Return
ended_well running-closebox 20
no_partial_copy running-closebox

echo "-- A running copy, SIGTERM"
start_program running-sigterm "$WORK/slow"
sleep 1
still_copying running-sigterm
kill -TERM $PID
ended_well running-sigterm 20
no_partial_copy running-sigterm

echo "-- A running copy, the console's Terminate"
start_program running-terminate "$WORK/slow" "Application.Wait(3000)" "Application.Terminate"
still_copying running-terminate
ended_well running-terminate 25   # the script waits 3 s first
no_partial_copy running-terminate

echo "-- An ended job's window kept open, the close box (nothing runs: no question)"
start_program ended-closebox "$WORK/small"
copy_ended ended-closebox
close_box
ended_well ended-closebox 20

echo "-- An ended job's window kept open, SIGTERM"
start_program ended-sigterm "$WORK/small"
copy_ended ended-sigterm
kill -TERM $PID
ended_well ended-sigterm 20

echo "-- An ended job's window kept open, the console's Terminate"
start_program ended-terminate "$WORK/small" "Application.Wait(3000)" "Application.Terminate"
ended_well ended-terminate 25
[ -f "$TO/one.txt" ] || fail "ended-terminate: the copy did not run"

echo "-- SIGTERM while the job waits for the overwrite question: the existing file stays"
mkdir -p "$WORK/question/to"
printf 'old\n' >"$WORK/question/to/one.txt"
start_program question "$WORK/small"
wait_window '^Override' 10 >/dev/null || fail "question: no overwrite question"
kill -TERM $PID
ended_well question 20
cmp -s "$TO/one.txt" <(printf 'old\n') || fail "question: the existing file was replaced"
echo "PASS"
