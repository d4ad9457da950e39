#!/usr/bin/env bash
# The real program on a virtual X server: the first-start question, "No" and "Yes", the main
# window with its four panes, a session end by SIGTERM and the log written at exit.
source "$(dirname "$0")/e2e_lib.sh"
ORVANEL=$1
start_xvfb

echo "-- No: the process ends before any window is shown"
export ORVANEL_HOME=$WORK/no
mkdir -p "$ORVANEL_HOME"
"$ORVANEL" >"$WORK/no.out" 2>&1 &
PID=$!
wait_window '^Confirmation' >/dev/null || fail "no first-start question"
xdotool key Escape   # closing the question answers No
wait_exit $PID || fail "exit code $? after No"
[ ! -e "$ORVANEL_HOME/Config/config.ini" ] || fail "config.ini written after No"
[ ! -e "$ORVANEL_HOME/Logs" ] || fail "a log written after No"

echo "-- Yes: the main window, then SIGTERM closes it like its close box"
export ORVANEL_HOME=$WORK/yes
mkdir -p "$ORVANEL_HOME"
"$ORVANEL" '-|DEVELOPER|' >"$WORK/yes.out" 2>&1 &
PID=$!
wait_window '^Confirmation' >/dev/null || fail "no first-start question"
xdotool key Return   # Yes is the default button
wait_window '^Orvanel [0-9.]+ beta' >/dev/null || fail "no main window"
sleep 3              # the splash closes itself after 2.5 s
import -window root "$WORK/main.png"
not_blank "$WORK/main.png"
[ -n "${OV_E2E_SCREENSHOT:-}" ] && cp "$WORK/main.png" "$OV_E2E_SCREENSHOT"
kill -TERM $PID
wait_exit $PID || fail "exit code $? after SIGTERM"

LOG=$ORVANEL_HOME/Logs/Log.txt
[ -f "$LOG" ] || fail "no Logs/Log.txt"
grep -q '^<0>:MainForm:Instance started ' "$LOG" || fail "no start entry"
grep -q '^<0>:MainForm:Version ' "$LOG" || fail "no version entry"
grep -q '^<3>:Application : ' "$LOG" || fail "no folder entries at verbose level 30"
grep -q '^<3>:MainForm:Destroyed' "$LOG" || fail "no destroy entry"
! grep -q 'MainForm:CloseQuery' "$LOG" || fail "an entry below the verbose level was written"
[ "$(grep -c '^<0>:Operating system name: ' "$LOG")" = 2 ] || fail "system information not written at start and exit"
grep -q '^HorizontalSplit=0.5' "$ORVANEL_HOME/Config/config.ini" || fail "configuration not written at close"
echo "PASS"
