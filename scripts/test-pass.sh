#!/usr/bin/env bash
# One pass of the tests under one Wine: test-pass.sh BUILD_DIR [ctest arguments]. The Wine is the
# machine's, or with VELMORA_WINE=10 the Debian 13 root's (scripts/test.sh starts this pass
# through velmora_wine10_run, which provides the root).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift

. "$top/scripts/wine-env.sh"
velmora_wine_start "$build"
trap velmora_wine_stop EXIT
velmora_keep_desktop
wine=$(velmora_wine wine --version)
echo "[test] the tests under $wine: prefix $WINEPREFIX, display $DISPLAY"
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
