#!/usr/bin/env bash
# Formats the C++ sources in place as clang-format writes them (.clang-format): the files the
# build's check build.sources_formatted reads (tests/build/source_format.py).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec /usr/bin/python3 -B "$top/tests/build/source_format.py" fix "$top" "${VELMORA_CLANG_FORMAT:-clang-format}"
