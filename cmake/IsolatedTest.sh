#!/usr/bin/env bash
# Runs one test with a fresh folder of its own as TMPDIR and HOME (the XDG folders below it),
# removed afterwards: tests that run in parallel never share a temporary or configuration
# file, and none reads or writes the user's own.
#   IsolatedTest.sh [--skipped-status N] <command> [arguments...]
# With --skipped-status, a run that passed but skipped something (a Qt Test "SKIP" line) ends
# with status N, so that CTest reports it as not run; a failed run keeps its own status, and a
# sanitizer report is never taken for a skip.
set -u
skipped_status=
if [ "${1:-}" = --skipped-status ]; then
  skipped_status=$2
  shift 2
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/ov-test.XXXXXX") || exit 1
# chmod first: a test may leave a folder without write permission behind.
trap 'chmod -R u+rwx "$root" 2>/dev/null; rm -rf "$root"' EXIT
export TMPDIR=$root/tmp HOME=$root/home XDG_RUNTIME_DIR=$root/run
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
mkdir -p "$TMPDIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Like /tmp, open to every user: a test may run part of itself as an unprivileged user.
chmod 755 "$root"
chmod 1777 "$TMPDIR"
if [ -z "$skipped_status" ]; then
  "$@"
  exit
fi
"$@" 2>&1 | tee "$root/output"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$root/output" &&
  ! grep -q '^WARNING: ThreadSanitizer' "$root/output"; then
  exit "$skipped_status"
fi
exit "$status"
