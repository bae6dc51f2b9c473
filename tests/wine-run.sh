#!/usr/bin/env bash
# CTest's emulator: wine-run.sh BUILD_DIR PROGRAM [ARGS...] runs a Windows program in the build
# folder's Wine prefix and display (started by scripts/test.sh). A GUI test runs on the desktop
# CTest gave it (RESOURCE_GROUPS desktops:1, scripts/test-pass.sh): a copy of that prefix with a
# display of its own.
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
# CTest names the desktop it gave as "id:N,slots:1".
desktop=${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}
if [ -n "$desktop" ]; then
  desktop=${desktop#id:}
  velmora_wine_vars "$1" "$(velmora_desktop_name "${desktop%%,*}")"
  export VELMORA_SCREEN_FILE="$VELMORA_WINE_ROOT/screen/Xvfb_screen0"
  [ -f "$VELMORA_WINE_ROOT/display" ] ||
    { echo "wine-run: the desktop $VELMORA_WINE_ROOT is not started (scripts/test.sh starts it)"; exit 1; }
else
  velmora_wine_vars "$1"
fi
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

# A test that names a DPI (VELMORA_SESSION_DPI) runs in a Wine session started at that DPI, and
# the prefix's own DPI comes back in a new session after it: Wine 10 reads the DPI only when its
# session starts (Wine 8 at every process start). Such tests run on a desktop of their own, so
# ending the session ends nothing else.
desktop_key='HKCU\Control Panel\Desktop'
session_dpi() { # the DPI, or "" for the value the prefix had
  if [ -n "$1" ]; then
    velmora_wine wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f
  elif [ -n "$prefix_dpi" ]; then
    velmora_wine wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$prefix_dpi" /f
  else
    velmora_wine wine reg delete "$desktop_key" /v LogPixels /f
  fi
  velmora_wine wineserver -k
  velmora_wine wineserver -w
  # As velmora_wine_start: a persistent server, and Wine's services started with no pipe attached.
  velmora_wine wineserver -p
  velmora_wine wine cmd /c exit
  # Back in the prefix's own session, the rest of the pass has its desktop held up again.
  [ -z "$1" ] && velmora_keep_desktop
} </dev/null >/dev/null 2>&1
if [ -n "${VELMORA_SESSION_DPI:-}" ]; then
  prefix_dpi=$(velmora_wine wine reg query "$desktop_key" /v LogPixels </dev/null 2>/dev/null |
               sed -n 's/^ *LogPixels *REG_DWORD *0x\([0-9a-fA-F]*\).*/\1/p')
  [ -n "$prefix_dpi" ] && prefix_dpi=$((16#$prefix_dpi))
  session_dpi "$VELMORA_SESSION_DPI"
fi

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
[ -n "${VELMORA_SESSION_DPI:-}" ] && session_dpi ""
exit $status
