#!/usr/bin/env bash
# system-fonts.sh BUILD_DIR LOCALE PROGRAM [ARGS...]: runs a Windows test program in a prefix of
# its own that keeps Wine's own fonts (see VELMORA_WINE_SYSTEM_FONTS in scripts/wine-env.sh),
# made and run under LOCALE, as a player's prefix is. The prefix stays in the build folder for
# the next run; its wineserver and display end with the program.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-env.sh"
build=$1 locale=$2
shift 2
export LANG=$locale VELMORA_WINE_SYSTEM_FONTS=1
# The test command's own Xvfb is not this prefix's: the stop below must never end it.
unset VELMORA_XVFB_PID
# VELMORA_SESSION_DPI: the prefix's screen DPI (a prefix of its own for each DPI, so runs at
# different DPIs never share one).
dpi=${VELMORA_SESSION_DPI:-}
velmora_wine_start "$build" "wine-system-fonts-${locale%%.*}${dpi:+-$dpi}" >/dev/null || exit 1
trap velmora_wine_stop EXIT
if [ -n "$dpi" ]; then
  {
    velmora_wine wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    # Wine 10 reads it when its session starts: a new session, with a persistent server again.
    velmora_wine wineserver -k
    velmora_wine wineserver -w
    velmora_wine wineserver -p
    velmora_wine wine cmd /c exit
  } </dev/null >/dev/null 2>&1
fi
# Into a file first, as tests/wine-run.sh does: a process Wine starts keeps CTest's pipe open.
output=$(mktemp "${TMPDIR:-/tmp}/velmora-fonts.XXXXXX")
velmora_wine wine "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
