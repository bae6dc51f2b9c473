#!/usr/bin/env bash
# Sourced by the run, test and benchmark commands:
#   velmora_build BUILD_DIR [cmake --build options...]
# prepares the machine (scripts/setup.sh), configures BUILD_DIR for the cross toolchain, with the
# format check of the sources, and builds.

velmora_build() {
  local top; top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local build=$1
  shift
  bash "$top/scripts/setup.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
        -DPython3_EXECUTABLE=/usr/bin/python3 -DVELMORA_FORMAT_CHECK=ON >/dev/null
  cmake --build "$build" "$@"
}
