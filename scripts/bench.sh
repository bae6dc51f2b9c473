#!/usr/bin/env bash
# The benchmark command: builds the benchmark and the installer in build/benchmark-run (a name
# no source folder has, so it is never also the main build's folder for one), runs the benchmark
# under Wine and prints its tables with the machine they were measured on. Not part of the tests.
# `scripts/bench.sh --files` measures only the file work (unpack, install, uninstall, read-back).
set -euo pipefail
case "${1:-}" in
  "" | --files) ;;
  *) echo "usage: scripts/bench.sh [--files]" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/benchmark-run"

. "$top/scripts/build-env.sh"
velmora_build "$build" --target velmora_benchmarks

. "$top/scripts/wine-env.sh"
velmora_wine_start "$build"
trap velmora_wine_stop EXIT

winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
result="$build/bench-result.md"
# Through a pipe, Wine hands the program's UTF-8 bytes on unchanged.
velmora_wine wine "$build/bench/velmora_bench.exe" "$(winpath "$build/dist/VelmoraPatch.exe")" \
  "$(winpath "$build/bench/velmora_minimal_box.exe")" \
  "$(winpath "$build/bench/large-payload/translated/g00.zip")" "$@" | cat >"$result"
{
  echo
  printf 'Machine: %s cores (nproc), %s, %s, %s, disk %s; %s\n' "$(nproc)" \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)" "$(uname -sr)" \
    "$(velmora_wine wine --version)" "$(df -T "$build" | awk 'NR==2 {print $2}')" "$(date +%Y-%m-%d)"
} >>"$result"
cat "$result"
