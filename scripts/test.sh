#!/usr/bin/env bash
# The test command: prepares the machine, builds everything and runs every test under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
      -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$build"

. "$top/scripts/wine-env.sh"
velmora_wine_start "$build"
trap velmora_wine_stop EXIT
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
