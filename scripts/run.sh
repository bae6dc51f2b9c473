#!/usr/bin/env bash
# The run command: builds the installer and starts it under Wine in a sample game folder
# (build/sample-game) that holds the sample payload's stock Scene.pck and Gameexe.dat.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

. "$top/scripts/build-env.sh"
velmora_build "$build" --target VelmoraPatch

. "$top/scripts/wine-env.sh"
velmora_wine_start "$build"
trap velmora_wine_stop EXIT

game="$build/sample-game"
if [ ! -f "$game/Scene.pck" ]; then
  mkdir -p "$game/g00"
  cp "$build/sample-payload/stock/Scene.pck" "$build/sample-payload/stock/Gameexe.dat" "$game/"
fi
cp "$top/dist/VelmoraPatch.exe" "$game/"
[ "$(id -u)" = 0 ] && chown -R velmora-test: "$game"

# The window shows on the build folder's Xvfb display (Wine's virtual desktop, 1024 × 768);
# `xwd -root -display $DISPLAY` from another shell takes a picture of it.
echo "Starting $game/VelmoraPatch.exe under Wine on display $DISPLAY"
velmora_wine wine "$game/VelmoraPatch.exe"
