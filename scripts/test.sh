#!/usr/bin/env bash
# The test command: prepares the machine, builds everything and runs every test under Wine.
# Arguments go to ctest (for example -R <regex>).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

. "$top/scripts/wine-env.sh"
. "$top/scripts/build-env.sh"
export VELMORA_SETUP_FOR_WINE=1
velmora_build "$build"

velmora_wine_start "$build"
trap velmora_wine_stop EXIT
cd "$build"
# No blanket second run: tests/wine-run.sh runs a test again only when Wine crashed as its
# program exited after passing, and says so.
status=0
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
# Why each skipped test did not run (GoogleTest's GTEST_SKIP message, or a check's "skipped:").
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /: Skipped$/ { getline reason; print "skipped: " name ": " reason }
     /^skipped: / { print "skipped: " name ": " substr($0, 10) }' Testing/Temporary/LastTest.log
exit $status
