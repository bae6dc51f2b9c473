#!/usr/bin/env bash
# The test command: prepares the machine, builds everything and runs every test under Wine: once
# under the machine's Wine 8 and, the Windows programs, once more under Wine 10 in a Debian 13
# root (made once, scripts/wine10-env.sh), the two passes at the same time. Arguments go to ctest
# (for example -R <regex>). VELMORA_WINES chooses the passes: "8 10" (the default), "8" or "10".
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

# One pass under one Wine; the checks of the build and of the commands around Wine do not run
# Wine's programs, so only the first pass runs them.
pass() { # WINE [ctest arguments]
  local wine=$1
  shift
  case $wine in
    8) bash "$top/scripts/test-pass.sh" "$build" "$@" ;;
    10) velmora_wine10_run "$top" "$build" -- bash "$top/scripts/test-pass.sh" "$build" -E '^(build|wrapper)\.' "$@" ;;
  esac
}

status=0
summary=()
wines=()
for wine in ${VELMORA_WINES:-8 10}; do
  case $wine in
    8) wines+=(8) ;;
    10)
      if [ "$(id -u)" != 0 ]; then
        echo "skipped: the Wine 10 pass: its Debian 13 root is entered with chroot, which needs root"
        summary+=("Wine 10: skipped (needs root)")
      else
        wines+=(10)
      fi ;;
    *) echo "test: VELMORA_WINES names Wine 8 and 10 only, not \"$wine\"" >&2; exit 2 ;;
  esac
done
outcome() { # WINE STATUS SECONDS
  [ "$2" = 0 ] || status=$2
  summary+=("Wine $1: $([ "$2" = 0 ] && echo passed || echo "FAILED (status $2)") in $3 s")
}

# The passes run at the same time (each has its own prefixes, desktops and displays; most of a
# pass is waiting on Wine, not work for the processor), unless VELMORA_PASSES_AT_ONCE=0. The
# first shows its output as it goes; each other writes into build/test-wine<N>.log, shown once
# the first has ended.
if [ "${VELMORA_PASSES_AT_ONCE:-1}" = 1 ] && [ ${#wines[@]} -gt 1 ]; then
  for wine in "${wines[@]:1}"; do
    log="$build/test-wine$wine.log"
    ( started=$SECONDS; code=0; pass "$wine" "$@" >"$log" 2>&1 </dev/null || code=$?
      echo "$code $((SECONDS - started))" >"$log.status" ) &
  done
  started=$SECONDS
  code=0
  pass "${wines[0]}" "$@" || code=$?
  outcome "${wines[0]}" $code $((SECONDS - started))
  wait
  for wine in "${wines[@]:1}"; do
    log="$build/test-wine$wine.log"
    echo "[test] the Wine $wine pass, which ran at the same time ($log):"
    cat "$log"
    read -r code seconds <"$log.status" || { code=1; seconds=?; }
    outcome "$wine" "$code" "$seconds"
  done
else
  for wine in "${wines[@]}"; do
    started=$SECONDS
    code=0
    pass "$wine" "$@" || code=$?
    outcome "$wine" $code $((SECONDS - started))
  done
fi
printf '[test] %s\n' "${summary[@]}"
exit $status
