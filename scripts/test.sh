#!/usr/bin/env bash
# The test command: prepares the machine, builds everything and runs every test under Wine: once
# under the machine's Wine 8, then the Windows programs again under Wine 10 in a Debian 13 root
# (made once, scripts/wine10-env.sh). Arguments go to ctest (for example -R <regex>).
# VELMORA_WINES chooses the passes: "8 10" (the default), "8" or "10".
# test.sh --unit [ctest arguments]: the unit and in-process tests alone (label "unit"), under
# Wine 8 unless VELMORA_WINES says otherwise, with no desktops for GUI tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
if [ "${1:-}" = --unit ]; then
  shift
  set -- -L unit "$@"
  : "${VELMORA_WINES:=8}"
  export VELMORA_DESKTOPS=0
fi

. "$top/scripts/wine-env.sh"
. "$top/scripts/build-env.sh"
export VELMORA_SETUP_FOR_WINE=1
velmora_build "$build"

status=0
summary=()
for wine in ${VELMORA_WINES:-8 10}; do
  started=$SECONDS
  pass=0
  case $wine in
    8) bash "$top/scripts/test-pass.sh" "$build" "$@" || pass=$? ;;
    10)
      if [ "$(id -u)" != 0 ]; then
        echo "skipped: the Wine 10 pass: its Debian 13 root is entered with chroot, which needs root"
        summary+=("Wine 10: skipped (needs root)")
        continue
      fi
      # The checks of the build and of the commands around Wine do not run Wine's programs:
      # they ran in the first pass.
      velmora_wine10_run "$top" "$build" -- bash "$top/scripts/test-pass.sh" "$build" \
        -E '^(build|wrapper)\.' "$@" || pass=$? ;;
    *) echo "test: VELMORA_WINES names Wine 8 and 10 only, not \"$wine\"" >&2; exit 2 ;;
  esac
  [ $pass = 0 ] || status=$pass
  summary+=("Wine $wine: $([ $pass = 0 ] && echo passed || echo "FAILED (status $pass)") in $((SECONDS - started)) s")
done
printf '[test] %s\n' "${summary[@]}"
exit $status
