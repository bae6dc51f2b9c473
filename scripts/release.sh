#!/usr/bin/env bash
# The release command: builds the installer with the translators' payload folder and writes
#   release/VelmoraPatch.exe          the program (signed with --sign)
#   release/VelmoraPatch.exe.sha256   its SHA-256, in the form `sha256sum -c` reads
#   release/report.txt                each input's size and CRC-32, whether the set is the known
#                                     release set, the program's size and its SHA-256
# A payload folder that cannot be built in stops it with the file's name, before anything is
# written to release/.
#
#   scripts/release.sh PAYLOAD_DIR [--sign CERT.pfx [--timestamp URL]] [--out DIR] [--build DIR]
#
# --sign signs the program with Authenticode (osslsigncode) and verifies the signature. The
# certificate's password comes from VELMORA_SIGN_PASSWORD or a prompt; it never appears on a
# command line and is never printed. --timestamp names an RFC 3161 time-stamping server.
# --out (default release/) and --build (default build/release) move the outputs and the build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
log() { printf '[release] %s\n' "$*" >&2; }
fail() { printf 'release: %s\n' "$*" >&2; exit 1; }
usage() { fail "usage: scripts/release.sh PAYLOAD_DIR [--sign CERT.pfx [--timestamp URL]] [--out DIR] [--build DIR]"; }

payload="" cert="" timestamp="" out="$top/release" build="$top/build/release"
while [ $# -gt 0 ]; do
  case $1 in
    --sign) [ $# -ge 2 ] || usage; cert=$2; shift 2 ;;
    --timestamp) [ $# -ge 2 ] || usage; timestamp=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    -*) usage ;;
    *) [ -z "$payload" ] || usage; payload=$1; shift ;;
  esac
done
[ -n "$payload" ] || usage
[ -d "$payload" ] || fail "no payload folder $payload"
payload=$(cd "$payload" && pwd)
[ -z "$timestamp" ] || [ -n "$cert" ] || fail "--timestamp needs --sign"

# Everything that can stop the release is asked and checked before the build.
password=""
if [ -n "$cert" ]; then
  [ -r "$cert" ] || fail "cannot read the certificate $cert"
  cert=$(cd "$(dirname "$cert")" && pwd)/$(basename "$cert")
  if [ -n "${VELMORA_SIGN_PASSWORD+set}" ]; then
    password=$VELMORA_SIGN_PASSWORD
  elif [ -r /dev/tty ]; then
    IFS= read -rs -p "Password of $(basename "$cert"): " password </dev/tty
    echo >&2
  else
    fail "no password for $cert: set VELMORA_SIGN_PASSWORD or run from a terminal"
  fi
fi

bash "$top/scripts/setup.sh"
# The configure step checks the folder too; checking first gives the report's lines and stops
# a malformed folder with the file's name before a build folder is made.
mapfile -t entries < <(cmake -P "$top/cmake/PayloadInputs.cmake")
inputs=$(/usr/bin/python3 -B "$top/payload/tools/check_payload.py" "$payload" "${entries[@]}") ||
  fail "the payload folder $payload cannot be built in (see the file named above)"

log "building in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
      -DPython3_EXECUTABLE=/usr/bin/python3 -DVELMORA_PAYLOAD_DIR="$payload" >/dev/null
cmake --build "$build" --target VelmoraPatch >/dev/null
program="$build/dist/VelmoraPatch.exe"

# The outputs are made in a staging folder and moved into place together at the end.
stage=$(mktemp -d "$build/release-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
signed="no"
if [ -n "$cert" ]; then
  log "signing with $(basename "$cert")${timestamp:+, time stamp from $timestamp}"
  # The password reaches osslsigncode through a pipe (printf is a shell builtin: no argv).
  sign=(osslsigncode sign -pkcs12 "$cert" -readpass /dev/fd/3 -h sha256
        -n "《Velmora》汉化0.99补丁安装与卸载器" -in "$program" -out "$stage/VelmoraPatch.exe")
  [ -n "$timestamp" ] && sign+=(-ts "$timestamp")
  "${sign[@]}" 3< <(printf '%s' "$password") >"$stage/sign.log" 2>&1 ||
    { cat "$stage/sign.log" >&2; fail "signing failed"; }
  # The certificate itself is the trust anchor: the check is that the program carries an intact
  # signature by this certificate, whoever issued it.
  openssl pkcs12 -in "$cert" -passin fd:3 -nokeys -out "$stage/cert.pem" 3< <(printf '%s' "$password") 2>/dev/null ||
    openssl pkcs12 -legacy -in "$cert" -passin fd:3 -nokeys -out "$stage/cert.pem" 3< <(printf '%s' "$password") ||
    fail "cannot read the certificates in $cert"
  osslsigncode verify -in "$stage/VelmoraPatch.exe" -CAfile "$stage/cert.pem" >"$stage/verify.log" 2>&1 ||
    { cat "$stage/verify.log" >&2; fail "the signed program does not verify"; }
  signed="yes, by $(openssl x509 -in "$stage/cert.pem" -noout -subject | sed 's/^subject= *//')"
  [ -n "$timestamp" ] && signed+=", time-stamped by $timestamp"
else
  cp "$program" "$stage/VelmoraPatch.exe"
fi
password=""

( cd "$stage" && sha256sum VelmoraPatch.exe >VelmoraPatch.exe.sha256 )
digest=$(cut -d' ' -f1 "$stage/VelmoraPatch.exe.sha256")
{
  echo "VelmoraPatch.exe release, built $(date -u +%Y-%m-%d) from $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")"
  echo "payload inputs in $payload:"
  printf '%s\n' "$inputs"
  echo "program: $(stat -c %s "$stage/VelmoraPatch.exe") bytes"
  echo "signed: $signed"
  echo "sha256: $digest"
} >"$stage/report.txt"

mkdir -p "$out"
mv "$stage/VelmoraPatch.exe" "$stage/VelmoraPatch.exe.sha256" "$stage/report.txt" "$out/"
cat "$out/report.txt"
log "wrote $out/VelmoraPatch.exe, VelmoraPatch.exe.sha256 and report.txt"
