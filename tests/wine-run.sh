#!/usr/bin/env bash
# CTest's emulator: wine-run.sh BUILD_DIR PROGRAM [ARGS...] runs a Windows program in the build
# folder's Wine prefix and display (started by scripts/test.sh).
#
# The program writes into a file, which is printed when it has ended: a process Wine starts on
# the way (its desktop, services) inherits the program's output, and with CTest's pipe it would
# keep the test open until that process ends.
#
# A run that fails only because Wine's loader crashed as the program exited, after its tests had
# passed, runs once more; it is named in the output. Every other failure is the test's result.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/wine-env.sh"
velmora_wine_vars "$1"
shift

output=$(mktemp "${TMPDIR:-/tmp}/velmora-run.XXXXXX")
trap 'rm -f "$output"' EXIT

run() {
  velmora_wine wine "$@" </dev/null >"$output" 2>&1
  local status=$?
  cat "$output"
  return $status
}

# The crash's signature: after GoogleTest's summary said every test passed and none failed,
# either Wine reported an unhandled exception, or the Wine process itself died of a segmentation
# fault (status 139), which prints nothing into the program's output.
crashed_at_exit() { # status
  { [ "$1" -eq 139 ] || grep -q '^wine: Unhandled .*starting debugger' "$output"; } &&
    grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"
}

# A test that changes what Wine's desktop takes at its start (the DPI) asks for a desktop of its
# own: the one before it has ended, and its own ends before CTest counts it done.
fresh_desktop() { [ -z "${VELMORA_FRESH_DESKTOP:-}" ] || velmora_wine_desktop_gone || echo "wine-run: the desktop did not end"; }

fresh_desktop
run "$@"
status=$?
if [ $status -ne 0 ] && crashed_at_exit $status; then
  echo "wine-run: Wine crashed as the program exited after its tests passed (status $status);" \
       "running it once more: $(basename "$1") ${*:2}"
  run "$@"
  status=$?
fi
fresh_desktop
exit $status
