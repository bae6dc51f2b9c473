#!/usr/bin/env python3
"""The release command: from a payload folder it writes the program, its digest and a report;
unsigned, the program is the build's own program byte for byte; signed with a throwaway
certificate it verifies, and the password shows nowhere; a malformed folder or a wrong password
writes nothing to the output folder."""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import zlib

PASSWORD = "Pw-7f3c-not-printed"
OUTPUTS = ["VelmoraPatch.exe", "VelmoraPatch.exe.sha256", "report.txt"]


def run_release(args, out, *extra, env=None):
    command = ["bash", os.path.join(args.source, "scripts", "release.sh"), *extra, "--out", out,
               "--build", os.path.join(args.work, "build")]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env={**os.environ, **(env or {})}, stdin=subprocess.DEVNULL)
    if PASSWORD in done.stdout:
        sys.exit(f"the release command printed the certificate's password:\n{done.stdout}")
    return done.returncode, done.stdout


def throwaway_certificate(folder):
    """A self-signed code-signing certificate in a PKCS#12 file protected by PASSWORD."""
    key, pem, pfx = (os.path.join(folder, n) for n in ("key.pem", "cert.pem", "cert.pfx"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=Velmora release test", "-keyout", key, "-out", pem], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", pem, "-out", pfx,
                    "-passout", "env:VELMORA_TEST_PFX_PASSWORD"], check=True,
                   env={**os.environ, "VELMORA_TEST_PFX_PASSWORD": PASSWORD})
    return pem, pfx


def check_outputs(args, out, output):
    """The three outputs are there and agree: the digest file is of the program, the report
    names every input with its size and CRC-32 and gives the program's size and digest."""
    missing = [n for n in OUTPUTS if not os.path.isfile(os.path.join(out, n))]
    if missing:
        sys.exit(f"missing in {out}: {missing}\n{output}")
    with open(os.path.join(out, "VelmoraPatch.exe"), "rb") as f:
        program = f.read()
    digest = hashlib.sha256(program).hexdigest()
    with open(os.path.join(out, "VelmoraPatch.exe.sha256")) as f:
        if f.read() != f"{digest}  VelmoraPatch.exe\n":
            sys.exit("the digest file is not the program's SHA-256 in sha256sum's form")
    with open(os.path.join(out, "report.txt")) as f:
        report = f.read()
    expected = [f"program: {len(program)} bytes", f"sha256: {digest}", "not the release set"]
    for name in ("translated/g00.zip", "translated/Scene.pck", "stock/Scene.pck", "stock/Gameexe.dat"):
        with open(os.path.join(args.payload, name), "rb") as f:
            data = f.read()
        expected.append(f"{len(data):>9} bytes  crc32 {zlib.crc32(data):08x}")
    absent = [e for e in expected if e not in report]
    if absent:
        sys.exit(f"the report lacks {absent}:\n{report}")
    return program


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("source", "payload", "program", "work"):
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    # Unsigned: the same bytes as the build's own program, from another build folder.
    out = os.path.join(args.work, "unsigned")
    status, output = run_release(args, out, args.payload)
    if status != 0:
        sys.exit(f"the unsigned release failed with status {status}:\n{output}")
    unsigned = check_outputs(args, out, output)
    with open(args.program, "rb") as f:
        if f.read() != unsigned:
            sys.exit("the unsigned release program differs from the build's program")
    print(f"unsigned: {len(unsigned)} bytes, the build's program byte for byte")

    # Signed: verifies against the certificate, and the digest is of the signed program.
    pem, pfx = throwaway_certificate(args.work)
    out = os.path.join(args.work, "signed")
    status, output = run_release(args, out, args.payload, "--sign", pfx, env={"VELMORA_SIGN_PASSWORD": PASSWORD})
    if status != 0:
        sys.exit(f"the signed release failed with status {status}:\n{output}")
    signed = check_outputs(args, out, output)
    if signed == unsigned:
        sys.exit("--sign wrote an unsigned program")
    verify = subprocess.run(["osslsigncode", "verify", "-in", os.path.join(out, "VelmoraPatch.exe"), "-CAfile", pem],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if verify.returncode != 0 or "Signature verification: ok" not in verify.stdout:
        sys.exit(f"the signed program does not verify:\n{verify.stdout}")
    print(f"signed: {len(signed)} bytes, verifies")

    # Stops that write nothing: a malformed folder (named in the message) and a wrong password.
    broken = os.path.join(args.work, "broken-payload")
    shutil.copytree(args.payload, broken)
    os.remove(os.path.join(broken, "translated", "SiglusUniversalPatch.dll"))
    stops = [
        ("malformed folder", [broken], {}, "translated/SiglusUniversalPatch.dll"),
        ("wrong password", [args.payload, "--sign", pfx], {"VELMORA_SIGN_PASSWORD": PASSWORD + "x"}, "signing failed"),
    ]
    for title, extra, env, message in stops:
        out = os.path.join(args.work, "stopped")
        status, output = run_release(args, out, *extra, env=env)
        if status == 0 or message not in output:
            sys.exit(f"{title}: status {status}, expected a stop naming '{message}':\n{output}")
        if os.path.exists(out):
            sys.exit(f"{title}: the release command wrote {os.listdir(out)} to {out}")
        print(f"{title}: stopped, nothing written")
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
