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
# CTest's jobs (VELMORA_TEST_JOBS): one per core, and at least 8, since most of a test is waiting
# on Wine and its own timers rather than work for a processor (on 2 cores, both passes at once:
# 300 s with 2 jobs each, 154 s with 8). The GUI tests' desktops (scripts/wine-env.sh), one per
# job: CTest gives each GUI test one of them while it runs (tests/wine-run.sh). VELMORA_DESKTOPS
# sets how many; 0 starts none, for a run without GUI tests.
cores=$(nproc)
jobs=${VELMORA_TEST_JOBS:-$(( cores > 8 ? cores : 8 ))}
desktops=${VELMORA_DESKTOPS:-$jobs}
started=$SECONDS
velmora_desktops_start "$build" "$desktops" || { velmora_desktops_stop "$build" "$desktops"; exit 1; }
trap 'velmora_desktops_stop "$build" "$desktops"; velmora_wine_stop' EXIT
echo "[test] the tests under $wine: prefix $WINEPREFIX, display $DISPLAY;" \
     "$desktops desktops for the GUI tests ($((SECONDS - started)) s to start)"
desktop_list="$VELMORA_WINE_ROOT/desktops.json"
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": ['
  for id in $(seq "$desktops"); do printf '%s{"id": "%s", "slots": 1}' "$([ "$id" = 1 ] || echo ', ')" "$id"; done
  printf ']}]}\n'
} >"$desktop_list"
cd "$build"
# No blanket second run: tests/wine-run.sh runs a test again only when Wine crashed as its
# program exited after passing, and says so.
status=0
ctest --output-on-failure -j "$jobs" --resource-spec-file "$desktop_list" "$@" || status=$?
# Why each skipped test did not run (GoogleTest's GTEST_SKIP message, or a check's "skipped:").
awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
     /: Skipped$/ { getline reason; print "skipped: " name ": " reason }
     /^skipped: / { print "skipped: " name ": " substr($0, 10) }' Testing/Temporary/LastTest.log
exit $status
