#!/usr/bin/env bash
# CTest's emulator: wine-run.sh BUILD_DIR PROGRAM [ARGS...] runs a Windows program in the build
# folder's Wine prefix and display (started by scripts/test.sh).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/wine-env.sh"
velmora_wine_vars "$1"
shift
velmora_wine wine "$@"
