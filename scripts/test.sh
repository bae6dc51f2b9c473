#!/usr/bin/env bash
# The test command: prepares the machine, builds everything and runs every test under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

. "$top/scripts/build-env.sh"
velmora_build "$build"

. "$top/scripts/wine-env.sh"
velmora_wine_start "$build"
trap velmora_wine_stop EXIT
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
