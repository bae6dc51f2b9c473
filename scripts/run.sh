#!/usr/bin/env bash
# The run command: builds the installer in build/run and starts it under Wine in a sample game
# folder (build/run/sample-game) that holds the sample payload's stock Scene.pck and Gameexe.dat.
# It has its own build folder, prefix and display, so it can run beside scripts/test.sh.
#
# With a reachable display (DISPLAY), the window shows there among the person's own windows;
# without one it shows on a private Xvfb display, in Wine's virtual desktop of 1024 × 768.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/run"

. "$top/scripts/wine-env.sh"
. "$top/scripts/build-env.sh"
export VELMORA_SETUP_FOR_WINE=1
velmora_build "$build" --target VelmoraPatch

asked=${DISPLAY:-}
if [ -n "$asked" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  export VELMORA_OWN_DISPLAY=$DISPLAY
else
  unset VELMORA_OWN_DISPLAY
fi
velmora_wine_start "$build" wine-run
trap velmora_wine_stop EXIT

game="$build/sample-game"
if [ ! -f "$game/Scene.pck" ]; then
  mkdir -p "$game/g00"
  cp "$build/sample-payload/stock/Scene.pck" "$build/sample-payload/stock/Gameexe.dat" "$game/"
fi
cp "$build/dist/VelmoraPatch.exe" "$game/"
[ "$(id -u)" = 0 ] && chown -R velmora-test: "$game"

if [ -n "${VELMORA_OWN_DISPLAY:-}" ]; then
  echo "Starting $game/VelmoraPatch.exe under Wine on your display $DISPLAY"
else
  echo "No reachable display${asked:+ at $asked}: starting $game/VelmoraPatch.exe on the private Xvfb display $DISPLAY."
  # Not xwd -root: where a box lies over the window it reads the window beneath, black there.
  echo "To see it, take a screenshot from another shell:  import -display $DISPLAY -silent -window root screen.png"
fi
velmora_wine wine "$game/VelmoraPatch.exe"
