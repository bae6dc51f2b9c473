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
velmora_wine_start "$build" "wine-system-fonts-${locale%%.*}" >/dev/null || exit 1
trap velmora_wine_stop EXIT
# Into a file first, as tests/wine-run.sh does: a process Wine starts keeps CTest's pipe open.
output=$(mktemp "${TMPDIR:-/tmp}/velmora-fonts.XXXXXX")
velmora_wine wine "$@" </dev/null >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
