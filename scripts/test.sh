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
# A failed test gets one more run: now and then, when many Wine processes start at once, Wine's
# own loader crashes as a test program exits, after its test has passed. A test that really fails
# fails both runs.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
