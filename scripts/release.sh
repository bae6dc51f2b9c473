#!/usr/bin/env bash
# The release command: builds the installer with the translators' payload folder and writes
#   release/VelmoraPatch.exe          the program (signed with --sign)
#   release/VelmoraPatch.exe.sha256   its SHA-256, in the form `sha256sum -c` reads
#   release/report.txt                each input's size and CRC-32, the pictures and where their
#                                     times come from, whether the set is the known
#                                     release set, the program's size and its SHA-256
#   release/使用说明.txt              the players' guide, made from docs/guide.zh.txt
# Before anything is built it checks the payload folder (every problem of the set at once, the
# same check the configure step makes), the certificate and its password, and that the
# time-stamp server gives a time stamp; any of them stops it with a plain message and release/ as
# it was. The picture archive must be one the installer puts into g00 exactly (payload/tools/
# picture_archive.py).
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
bash "$top/scripts/setup.sh" --release
# Scratch files of the checks and the signing, outside the output folder.
work=$(mktemp -d)
stage=""
trap 'rm -rf "$work" ${stage:+"$stage"}' EXIT

# The password reaches openssl and osslsigncode through a pipe (fd 3), never on a command line. A
# certificate file without a password (exported with an empty one) needs none: it is read with
# the empty password, which is no secret.
password="" passin=(-passin fd:3) readpass=(-readpass /dev/fd/3)
with_password() { "$@" 3< <(printf '%s' "$password"); }  # printf is a builtin: no argv
# Reading the certificates checks the password (the file's MAC) and the file itself. OpenSSL 3
# reads files made with older algorithms (RC2, 3DES) only with -legacy.
read_certificates() { # openssl pkcs12 options...
  with_password openssl pkcs12 -in "$cert" "${passin[@]}" "$@" >>"$work/pkcs12.log" 2>&1 ||
    with_password openssl pkcs12 -legacy -in "$cert" "${passin[@]}" "$@" >>"$work/pkcs12.log" 2>&1
}
if [ -n "$cert" ]; then
  [ -e "$cert" ] || fail "there is no certificate $cert"
  [ -f "$cert" ] && [ -r "$cert" ] || fail "cannot read the certificate $cert"
  cert=$(cd "$(dirname "$cert")" && pwd)/$(basename "$cert")
  passin=(-passin pass:) readpass=(-pass "")
  if ! read_certificates -nokeys -out "$work/cert.pem"; then
    # The empty password failed. Unless the file's MAC or its encryption refused it, the file is
    # no PKCS#12 file at all: said so before a password is asked for.
    if ! grep -qE "invalid password|Mac verify error|wrong password" "$work/pkcs12.log"; then
      reason=$(grep -v '^\s*$' "$work/pkcs12.log" | head -n1 | sed -E 's/^[0-9A-F]+:error:[0-9A-F]+://; s/:[^:]*\.c:[0-9]+:.*$//') || true
      fail "the file $cert is not a PKCS#12 certificate file (openssl: ${reason:-no reason given}): export the certificate with its private key as a .pfx file"
    fi
    passin=(-passin fd:3) readpass=(-readpass /dev/fd/3)
    if [ -n "${VELMORA_SIGN_PASSWORD+set}" ]; then
      # The empty password is the one just tried.
      [ -n "$VELMORA_SIGN_PASSWORD" ] ||
        fail "VELMORA_SIGN_PASSWORD is empty: set it to the password of $cert, or unset it to be asked"
      password=$VELMORA_SIGN_PASSWORD
    # A terminal to ask on: /dev/tty opens only in a session that has one (its mere presence in
    # /dev says nothing).
    elif { true </dev/tty; } 2>/dev/null; then
      IFS= read -rs -p "Password of $(basename "$cert"): " password </dev/tty
      echo >&2
    else
      fail "no password for $cert: set VELMORA_SIGN_PASSWORD or run from a terminal"
    fi
    : >"$work/pkcs12.log"
    if ! read_certificates -nokeys -out "$work/cert.pem"; then
      if grep -q "invalid password" "$work/pkcs12.log"; then
        fail "the certificate's password is wrong (for $cert)"
      fi
      reason=$(grep -v '^\s*$' "$work/pkcs12.log" | head -n1 | sed -E 's/^[0-9A-F]+:error:[0-9A-F]+://; s/:[^:]*\.c:[0-9]+:.*$//') || true
      fail "cannot read the certificate $cert as a PKCS#12 file: ${reason:-no reason given}"
    fi
  fi
  openssl x509 -in "$work/cert.pem" -noout >/dev/null 2>&1 || fail "the file $cert holds no certificate"
  # The certificate that signs is the one with the private key (-clcerts); the others are its chain.
  read_certificates -clcerts -nokeys -out "$work/signer.pem" && openssl x509 -in "$work/signer.pem" -noout >/dev/null 2>&1 ||
    fail "the file $cert holds no private key beside its certificate: export the certificate with its private key"
  with_password openssl pkcs12 -in "$cert" "${passin[@]}" -nocerts -nodes 2>/dev/null | grep -q "PRIVATE KEY" ||
    with_password openssl pkcs12 -legacy -in "$cert" "${passin[@]}" -nocerts -nodes 2>/dev/null | grep -q "PRIVATE KEY" ||
    fail "the file $cert holds no private key beside its certificate: export the certificate with its private key"
  # Windows takes a signature only from a certificate for code signing: one whose extended key
  # usage, when it has one, names code signing (or any purpose), and whose key usage, when it has
  # one, allows digital signatures.
  usage=$(openssl x509 -in "$work/signer.pem" -noout -ext extendedKeyUsage 2>/dev/null | sed -n '2,$p' | sed 's/^ *//')
  if [ -n "$usage" ] && ! grep -qE "Code Signing|Any Extended Key Usage" <<<"$usage"; then
    fail "the certificate in $cert is not for code signing (its extended key usage is $usage): use a code-signing certificate"
  fi
  usage=$(openssl x509 -in "$work/signer.pem" -noout -ext keyUsage 2>/dev/null | sed -n '2,$p' | sed 's/^ *//')
  if [ -n "$usage" ] && ! grep -q "Digital Signature" <<<"$usage"; then
    fail "the certificate in $cert is not for code signing (its key usage is $usage, without Digital Signature): use a code-signing certificate"
  fi
fi

timestamp_failed() {
  fail "the time-stamp server $timestamp $1: leave out --timestamp, or try again later"
}
if [ -n "$timestamp" ]; then
  # A real time-stamp request for a digest of nothing: the server must answer with a granted
  # RFC 3161 reply, or the release stops with what came back.
  openssl ts -query -digest "$(printf '' | sha256sum | cut -d' ' -f1)" -sha256 -cert -out "$work/query.tsq" 2>/dev/null
  status=0
  why=$(/usr/bin/python3 -B - "$timestamp" "$work/query.tsq" "$work/reply.tsr" 2>&1 <<'PY'
import sys, urllib.error, urllib.parse, urllib.request
address, query, reply = sys.argv[1:]
url = urllib.parse.urlsplit(address)
if url.scheme not in ("http", "https") or not url.hostname:
    print("not an http:// or https:// address"); sys.exit(2)


def what(status, kind, body):
    text = body[:60].decode("ascii", "replace")
    text = "".join(c if c.isprintable() else "." for c in text)
    return f'it answered HTTP {status}, {len(body)} bytes of {kind or "no stated type"}' + (f': "{text}"' if body else "")


try:
    with open(query, "rb") as f:
        request = urllib.request.Request(address, data=f.read(), headers={"Content-Type": "application/timestamp-query"})
    with urllib.request.urlopen(request, timeout=15) as answer:
        body, kind = answer.read(), answer.headers.get("Content-Type", "")
        with open(reply, "wb") as f:
            f.write(body)
        print(what(answer.status, kind, body))
except urllib.error.HTTPError as e:
    print(what(e.code, e.headers.get("Content-Type", ""), e.read())); sys.exit(3)
except (OSError, ValueError) as e:
    reason = getattr(e, "reason", e)
    print(getattr(reason, "strerror", None) or str(reason) or type(reason).__name__); sys.exit(2)
PY
  ) || status=$?
  case $status in
    0) openssl ts -reply -in "$work/reply.tsr" -text 2>/dev/null | grep -q "^Status: Granted" ||
         timestamp_failed "gave no time stamp ($why)" ;;
    2) timestamp_failed "cannot be reached ($why)" ;;
    *) timestamp_failed "gave no time stamp ($why)" ;;
  esac
fi

# The set is checked by the configure step's own check, with the build's list of inputs; its
# lines (each input's size and CRC-32) go into the report.
mapfile -t entries < <(cmake -P "$top/cmake/PayloadInputs.cmake")
inputs=$(/usr/bin/python3 -B "$top/payload/tools/check_payload.py" "$payload" "${entries[@]}") ||
  fail "nothing was built; fix the payload folder as listed above and run the release again"

log "building in $build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
      -DPython3_EXECUTABLE=/usr/bin/python3 -DVELMORA_PAYLOAD_DIR="$payload" >/dev/null
cmake --build "$build" --target VelmoraPatch >/dev/null
program="$build/dist/VelmoraPatch.exe"
# The players' guide goes beside the program: a release without it is no release.
guide_name="使用说明.txt"
cmake --build "$build" --target PlayersGuide >/dev/null
[ -s "$build/dist/$guide_name" ] || fail "the build made no players' guide $build/dist/$guide_name"

# The outputs are made in a staging folder beside the build (the same file system as the output
# folder, as a rule) and moved into place together at the end.
stage=$(mktemp -d "$build/release-stage.XXXXXX")
signed="no"
if [ -n "$cert" ]; then
  log "signing with $(basename "$cert")${timestamp:+, time stamp from $timestamp}"
  sign=(osslsigncode sign -pkcs12 "$cert" "${readpass[@]}" -h sha256
        -n "《Velmora》汉化0.99补丁安装与卸载器" -in "$program" -out "$stage/VelmoraPatch.exe")
  [ -n "$timestamp" ] && sign+=(-ts "$timestamp")
  if ! with_password "${sign[@]}" >"$work/sign.log" 2>&1; then
    # The server took the connection above but gave no time stamp: the same plain line.
    if [ -n "$timestamp" ] && grep -qE "timestamping failed|HTTP failure" "$work/sign.log"; then
      timestamp_failed "gave no time stamp ($(grep -oE 'code=[0-9]+, reason=[^:]*' "$work/sign.log" | head -n1 ||
                                             grep -iE 'timestamp|time stamp' "$work/sign.log" | head -n1 || true))"
    fi
    cat "$work/sign.log" >&2
    fail "signing failed"
  fi
  # The certificate itself is the trust anchor: the check is that the program carries an intact
  # signature by this certificate, whoever issued it.
  osslsigncode verify -in "$stage/VelmoraPatch.exe" -CAfile "$work/cert.pem" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log" >&2; fail "the signed program does not verify"; }
  # Names as written (UTF-8), not OpenSSL's default \XX escapes of every byte above 127.
  signed="yes, by $(openssl x509 -in "$work/cert.pem" -noout -subject -nameopt oneline,-esc_msb | sed 's/^subject= *//')"
  [ -n "$timestamp" ] && signed+=", time-stamped by $timestamp"
else
  cp "$program" "$stage/VelmoraPatch.exe"
fi
password=""

cp "$build/dist/$guide_name" "$stage/$guide_name"
( cd "$stage" && sha256sum VelmoraPatch.exe >VelmoraPatch.exe.sha256 )
digest=$(cut -d' ' -f1 "$stage/VelmoraPatch.exe.sha256")
{
  echo "VelmoraPatch.exe release, built $(date -u +%Y-%m-%d) from $(git -C "$top" rev-parse --short HEAD 2>/dev/null || echo "an unknown commit")"
  echo "payload inputs in $payload:"
  printf '%s\n' "$inputs"
  echo "program: $(stat -c %s "$stage/VelmoraPatch.exe") bytes"
  echo "signed: $signed"
  echo "sha256: $digest"
  echo "players' guide: $guide_name, $(stat -c %s "$stage/$guide_name") bytes"
} >"$stage/report.txt"

mkdir -p "$out"
mv "$stage/VelmoraPatch.exe" "$stage/VelmoraPatch.exe.sha256" "$stage/report.txt" "$out/"
mv "$stage/$guide_name" "$out/"
cat "$out/report.txt"
log "wrote $out/VelmoraPatch.exe, VelmoraPatch.exe.sha256 and report.txt"
log "wrote $out/$guide_name"
