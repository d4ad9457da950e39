# Shared helpers of the end-to-end tests: a private virtual X server and the program under test.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
# skip <why>: the test cannot run here; CTest counts exit status 77 as skipped, never as passed
skip() { echo "SKIP: $*"; exit 77; }
# Commands run at exit, before the X server goes (unmounts, helper processes).
AT_EXIT=()
run_at_exit() { local cmd; for cmd in "${AT_EXIT[@]}"; do eval "$cmd" || true; done; }

# start_xvfb: a private X server and a private work folder $WORK, both gone at exit
start_xvfb() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$fd_file")"
  rm -f "$fd_file"
  WORK=$(mktemp -d)
  trap 'run_at_exit; kill $XVFB_PID 2>/dev/null || true; rm -rf "$WORK"' EXIT
}

# wait_window <name regex> [seconds]: prints the first matching window id
wait_window() {
  local name=$1 seconds=${2:-20} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_gone <name regex> [seconds]: waits until no visible window matches
wait_gone() {
  local name=$1 seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# wait_exit <pid> [seconds]: waits for the process and returns its exit code
wait_exit() {
  local pid=$1 seconds=${2:-30}
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  fail "process $pid did not end within ${seconds}s"
}

# not_blank <png>: the picture is not one flat colour
not_blank() {
  local deviation
  deviation=$(convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:)
  awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || fail "screenshot $1 is blank (deviation $deviation)"
}

# need_slow_source_and_openbox <why openbox>: skips unless a slow FUSE source and a window
# manager can run here; call before start_xvfb
need_slow_source_and_openbox() {
  [ -e /dev/fuse ] || skip "no /dev/fuse for the slow source"
  /usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
  command -v openbox >/dev/null || skip "openbox is not installed ($1)"
}

# start_openbox: the window manager on $DISPLAY, gone at exit
start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  AT_EXIT+=("kill $! 2>/dev/null")
}

# mount_slow_source <delay>: $WORK/data/big.bin of 256 MiB, seen through the read-only FUSE
# folder $WORK/slow whose every read waits <delay> seconds; unmounted at exit
mount_slow_source() {
  mkdir -p "$WORK/data" "$WORK/slow"
  truncate -s 256M "$WORK/data/big.bin"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/slow_source_fs.py" "$WORK/data" "$WORK/slow" "$1" &
  AT_EXIT+=("umount '$WORK/slow' 2>/dev/null || umount -l '$WORK/slow'" "kill $! 2>/dev/null")
  for _ in $(seq 100); do mountpoint -q "$WORK/slow" && break; sleep 0.1; done
  mountpoint -q "$WORK/slow" || fail "the slow source did not mount"
}
