#!/usr/bin/env bash
# Every test runs with a TMPDIR and HOME of its own, never the user's or a shared one, and the
# folder is gone when the test ends.
#   tst_TestIsolation.sh <the launcher the tests run through>
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
launcher=$1

real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
[ -n "${TMPDIR:-}" ] && [ -d "$TMPDIR" ] && [ -w "$TMPDIR" ] || fail "no private TMPDIR"
[ "$(realpath "$TMPDIR")" != "$(realpath /tmp)" ] || fail "TMPDIR is the shared /tmp"
[ -d "$HOME" ] && [ -w "$HOME" ] || fail "no writable HOME"
[ "$(realpath "$HOME")" != "$(realpath "$real_home")" ] || fail "HOME is the user's own"
for dir in "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"; do
  case $dir in "$HOME"/*) [ -d "$dir" ] || fail "$dir missing" ;; *) fail "$dir is not below HOME" ;; esac
done
[ -z "$(ls -A "$TMPDIR")" ] || fail "TMPDIR is not fresh"

# Two tests side by side get different folders, each removed at its end, also after a failure.
first=$("$launcher" bash -c 'touch "$TMPDIR/x" "$HOME/y"; echo "$TMPDIR"')
set +e
second=$("$launcher" bash -c 'echo "$TMPDIR"; exit 3')
code=$?
set -e
[ $code = 3 ] || fail "exit code $code instead of the test's 3"
[ -n "$first" ] && [ "$first" != "$second" ] || fail "two tests share $first"
[ ! -e "$first" ] && [ ! -e "$second" ] || fail "a test folder was left behind"
echo PASS
