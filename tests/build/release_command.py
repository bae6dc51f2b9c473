#!/usr/bin/env python3
"""The release command: from a payload folder it writes the program, its digest and a report;
unsigned, the program is the build's own program byte for byte, made with only the programs of
the packages a machine set up for the release has (release_machine.py); signed with a throwaway
certificate it verifies, the report names the signer as written, and the password shows nowhere;
a certificate file without a password signs without one; a wrong set, a wrong, empty or missing
password, a missing certificate, a file that is no PKCS#12 file, a certificate not for code
signing or without its private key, and a time-stamp server that cannot be reached or answers no
time stamp stop it before the build with a message naming the fault, and the output folder stays
as it was."""
import argparse
import hashlib
import http.server
import io
import os
import shutil
import socket
import subprocess
import sys
import threading
import zipfile
import zlib

import release_machine

PASSWORD = "Pw-7f3c-not-printed"
GUIDE = "使用说明.txt"
OUTPUTS = ["VelmoraPatch.exe", "VelmoraPatch.exe.sha256", "report.txt", GUIDE]
SIGNER = "Velmora 汉化组 release test"


def run_release(args, out, *extra, env=None):
    command = ["bash", os.path.join(args.source, "scripts", "release.sh"), *extra, "--out", out,
               "--build", os.path.join(args.work, "build")]
    # A session of its own: no terminal to ask a password on, as in CI. A None in env removes
    # the variable.
    merged = {**os.environ, **(env or {})}
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env={k: v for k, v in merged.items() if v is not None}, stdin=subprocess.DEVNULL,
                          start_new_session=True)
    if PASSWORD in done.stdout:
        sys.exit(f"the release command printed the certificate's password:\n{done.stdout}")
    return done.returncode, done.stdout


def throwaway_certificate(folder, name="cert", password=PASSWORD, extensions=(), key=True):
    """A self-signed certificate (code signing by default: no extended key usage is any purpose)
    in a PKCS#12 file protected by the password ("" for none), with its key or without."""
    key_pem, pem, pfx = (os.path.join(folder, f"{name}.{n}") for n in ("key.pem", "pem", "pfx"))
    extra = [a for e in extensions for a in ("-addext", e)]
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-utf8", "-subj", f"/CN={SIGNER}", *extra, "-keyout", key_pem, "-out", pem], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["openssl", "pkcs12", "-export", *(["-inkey", key_pem] if key else ["-nokeys"]), "-in", pem,
                    "-out", pfx, "-passout", "env:VELMORA_TEST_PFX_PASSWORD"], check=True,
                   env={**os.environ, "VELMORA_TEST_PFX_PASSWORD": password})
    return pem, pfx


def check_outputs(args, out, output):
    """The four outputs are there and agree: the digest file is of the program, the report
    names every input with its size and CRC-32 and gives the program's size and digest, and the
    players' guide is its source in the repository as Notepad reads it (a byte-order mark, CRLF)."""
    missing = [n for n in OUTPUTS if not os.path.isfile(os.path.join(out, n))]
    if missing:
        sys.exit(f"missing in {out}: {missing}\n{output}")
    with open(os.path.join(out, "VelmoraPatch.exe"), "rb") as f:
        program = f.read()
    digest = hashlib.sha256(program).hexdigest()
    with open(os.path.join(out, "VelmoraPatch.exe.sha256")) as f:
        if f.read() != f"{digest}  VelmoraPatch.exe\n":
            sys.exit("the digest file is not the program's SHA-256 in sha256sum's form")
    with open(os.path.join(out, "report.txt"), encoding="utf-8") as f:
        report = f.read()
    with open(os.path.join(args.source, "docs", "guide.zh.txt"), "rb") as f:
        guide = b"\xef\xbb\xbf" + f.read().replace(b"\n", b"\r\n")
    with open(os.path.join(out, GUIDE), "rb") as f:
        if f.read() != guide:
            sys.exit(f"the release's {GUIDE} is not docs/guide.zh.txt with a byte-order mark and CRLF")
    expected = [f"program: {len(program)} bytes", f"sha256: {digest}", "not the release set",
                f"players' guide: {GUIDE}, {len(guide)} bytes"]
    for name in ("translated/g00.zip", "translated/Scene.pck", "stock/Scene.pck", "stock/Gameexe.dat"):
        with open(os.path.join(args.payload, name), "rb") as f:
            data = f.read()
        expected.append(f"{len(data):>9} bytes  crc32 {zlib.crc32(data):08x}")
    absent = [e for e in expected if e not in report]
    if absent:
        sys.exit(f"the report lacks {absent}:\n{report}")
    return program


class AnsweringServer:
    """A local HTTP server that gives every request the same answer, in a thread of this process."""

    def __init__(self, status, body=b"", kind=None):
        class Refuse(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                self.rfile.read(int(self.headers.get("Content-Length", 0)))
                self.send_response(status)
                if kind:
                    self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Refuse)
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class TimeStampServer(AnsweringServer):
    """A local RFC 3161 time-stamping server: openssl's own time-stamp authority, with a
    throwaway certificate for time stamping, answers each request."""

    def __init__(self, folder):
        config, key, cert = (os.path.join(folder, n) for n in ("tsa.cnf", "tsa.key.pem", "tsa.pem"))
        with open(config, "w") as f:
            f.write(f"[tsa]\ndefault_tsa = tsa1\n[tsa1]\nserial = {folder}/tsa.serial\nsigner_digest = sha256\n"
                    "default_policy = 1.2.3.4\ndigests = sha256, sha1\ness_cert_id_alg = sha256\n")
        with open(os.path.join(folder, "tsa.serial"), "w") as f:
            f.write("01\n")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=Velmora test time stamps", "-addext", "extendedKeyUsage=critical,timeStamping",
                        "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        class Stamp(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", "/dev/stdin",
                                        "-inkey", key, "-signer", cert, "-out", "/dev/stdout"],
                                       input=query, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Stamp)
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()


def folder_state(folder):
    state = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            state[name] = f.read()
    return state


def unused_address():
    """An http address on this machine where nothing listens: a port bound and closed again."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    return f"http://127.0.0.1:{port}/"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def pictures_zip(*names):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name in names:
            z.writestr(name, b"picture bytes of " + name.encode())
    return buffer.getvalue()


def flatten(folder):
    """The translated files straight in the folder, the game's own ones left out."""
    for name in os.listdir(os.path.join(folder, "translated")):
        os.replace(os.path.join(folder, "translated", name), os.path.join(folder, name))
    shutil.rmtree(os.path.join(folder, "translated"))
    shutil.rmtree(os.path.join(folder, "stock"))


def nest_stock(folder):
    os.replace(os.path.join(folder, "stock"), os.path.join(folder, "translated", "stock"))


WRONG_SETS = [  # title, change to a copy of the good set, texts the stop must show (P: the copy's path)
    ("empty translated scene", lambda p: write(f"{p}/translated/Scene.pck", b""),
     ["P/translated/Scene.pck is empty"]),
    ("stock scene the same as the translated one",
     lambda p: write(f"{p}/stock/Scene.pck", read(f"{p}/translated/Scene.pck")),
     ["P/stock/Scene.pck is the same file as P/translated/Scene.pck"]),
    ("settings file of two bytes", lambda p: write(f"{p}/translated/SiglusEnginePatch.ini", b"PP"),
     ["P/translated/SiglusEnginePatch.ini is 2 bytes: the settings file is exactly one byte"]),
    ("archive holding only readme.txt", lambda p: write(f"{p}/translated/g00.zip", pictures_zip("readme.txt")),
     ['P/translated/g00.zip entry "readme.txt" is not a picture']),
    ("archive with a .. name", lambda p: write(f"{p}/translated/g00.zip", pictures_zip("_cw_exit.g00", "../x.g00")),
     ['P/translated/g00.zip entry "../x.g00" is not a safe name']),
    ("flat folder", flatten,
     ["8 of the 8 inputs are not where they belong", "P/translated/g00.zip  (found P/g00.zip)",
      "P/stock/Scene.pck  (found P/Scene.pck)",
      "P/stock/Gameexe.dat  (found P/Gameexe.dat)"]),
    ("stock folder inside translated", nest_stock,
     ["2 of the 8 inputs are not where they belong", "P/stock/Scene.pck  (found P/translated/stock/Scene.pck)"]),
    ("launcher in the stock folder",
     lambda p: os.replace(f"{p}/translated/mirelo_chs.exe", f"{p}/stock/mirelo_chs.exe"),
     ["1 of the 8 inputs is not where it belongs; it goes here:",
      "P/translated/mirelo_chs.exe  (found P/stock/mirelo_chs.exe)"]),
    ("launcher that is a DLL",
     lambda p: write(f"{p}/translated/mirelo_chs.exe", read(f"{p}/translated/SiglusUniversalPatch.dll")),
     ["P/translated/mirelo_chs.exe is a DLL, not a program"]),
    # Every problem at once, not only the first.
    ("three faults", lambda p: (write(f"{p}/stock/Gameexe.dat", b""), os.remove(f"{p}/translated/Scene.pck"),
                                write(f"{p}/translated/SiglusUniversalPatch.dll", b"MZ" + bytes(100))),
     ["(3 problems)", "P/stock/Gameexe.dat is empty", "P/translated/Scene.pck  (not found anywhere",
      "P/translated/SiglusUniversalPatch.dll is not a Windows program"]),
]


def wrong_set(args, title, change):
    folder = os.path.join(args.work, "wrong", title.replace(" ", "-"))
    shutil.copytree(args.payload, folder)
    change(folder)
    return folder


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("source", "payload", "program", "work"):
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    # Unsigned: the same bytes as the build's own program, from another build folder, made with
    # only what a machine set up for the release has: no program of the tests' packages on the
    # PATH, and none found by the configure step.
    out = os.path.join(args.work, "unsigned")
    path = release_machine.release_path(args.source, os.path.join(args.work, "release-programs"))
    status, output = run_release(args, out, args.payload, env={"PATH": path})
    if status != 0:
        sys.exit(f"the unsigned release, with the release's programs alone on the PATH, failed with status "
                 f"{status}:\n{output}")
    foreign = release_machine.foreign_programs(args.source, os.path.join(args.work, "build"))
    if foreign:
        sys.exit("the release's configure step found programs that setup.sh --release does not install: "
                 + ", ".join(foreign))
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
    with open(os.path.join(out, "report.txt"), encoding="utf-8") as f:
        if f"signed: yes, by CN = {SIGNER}" not in f.read():
            sys.exit(f"the report does not name the signer {SIGNER!r} as written:\n{output}")
    print(f"signed: {len(signed)} bytes, verifies, the report names the signer as written")

    # A certificate file without a password: no password asked (there is no terminal), signed.
    open_pem, open_pfx = throwaway_certificate(args.work, "open", password="")
    out = os.path.join(args.work, "signed-open")
    status, output = run_release(args, out, args.payload, "--sign", open_pfx, env={"VELMORA_SIGN_PASSWORD": None})
    if status != 0:
        sys.exit(f"the release with a password-less certificate failed with status {status}:\n{output}")
    verify = subprocess.run(["osslsigncode", "verify", "-in", os.path.join(out, "VelmoraPatch.exe"), "-CAfile",
                             open_pem], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if verify.returncode != 0:
        sys.exit(f"the program signed with a password-less certificate does not verify:\n{verify.stdout}")
    print("signed with a password-less certificate: no password asked, verifies")

    # Time-stamped by a server that grants the request made before the build, and the signing's.
    stamps = TimeStampServer(args.work)
    out = os.path.join(args.work, "time-stamped")
    status, output = run_release(args, out, args.payload, "--sign", pfx, "--timestamp", stamps.address,
                                 env={"VELMORA_SIGN_PASSWORD": PASSWORD})
    stamps.stop()
    if status != 0:
        sys.exit(f"the time-stamped release failed with status {status}:\n{output}")
    with open(os.path.join(out, "report.txt"), encoding="utf-8") as f:
        if f"time-stamped by {stamps.address}" not in f.read():
            sys.exit(f"the report does not name the time-stamp server:\n{output}")
    if b"Velmora test time stamps" not in read(os.path.join(out, "VelmoraPatch.exe")):
        sys.exit("the time-stamped program carries no time stamp of the server")
    print("time-stamped by a local time-stamp authority: the report names it")

    # Stops before the build: each names its fault, and the output folder of an earlier release
    # keeps its files as they were.
    failing = AnsweringServer(500)
    junk = AnsweringServer(200, b"<html>no stamps here</html>", "text/html")
    _, web_pfx = throwaway_certificate(args.work, "web", extensions=["extendedKeyUsage=serverAuth"])
    _, keyless_pfx = throwaway_certificate(args.work, "keyless", key=False)
    stops = []
    for title, change, messages in WRONG_SETS:
        folder = wrong_set(args, title, change)
        stops.append((title, [folder], {}, [m.replace("P/", folder + "/") for m in messages], True))
    stops += [
        ("wrong password", [args.payload, "--sign", pfx], {"VELMORA_SIGN_PASSWORD": PASSWORD + "x"},
         ["release: the certificate's password is wrong"], True),
        ("missing certificate", [args.payload, "--sign", pfx + ".missing"], {"VELMORA_SIGN_PASSWORD": PASSWORD},
         ["release: there is no certificate"], True),
        # Named as no PKCS#12 file before any password is asked: with none to give and no
        # terminal too.
        ("not a certificate", [args.payload, "--sign", args.program], {"VELMORA_SIGN_PASSWORD": PASSWORD},
         [f"release: the file {args.program} is not a PKCS#12 certificate file", "as a .pfx file"], True),
        ("not a certificate, no password and no terminal", [args.payload, "--sign", pem],
         {"VELMORA_SIGN_PASSWORD": None}, [f"release: the file {pem} is not a PKCS#12 certificate file"], True),
        ("empty password variable", [args.payload, "--sign", pfx], {"VELMORA_SIGN_PASSWORD": ""},
         [f"release: VELMORA_SIGN_PASSWORD is empty: set it to the password of {pfx}, or unset it to be asked"],
         True),
        ("unreachable time-stamp server", [args.payload, "--sign", pfx, "--timestamp", unused_address()],
         {"VELMORA_SIGN_PASSWORD": PASSWORD}, ["cannot be reached", "leave out --timestamp, or try again later"],
         True),
        # Servers that take the connection but answer a time-stamp request with no time stamp: a
        # request is made before the build, and the line says what came back.
        ("time-stamp server that fails", [args.payload, "--sign", pfx, "--timestamp", failing.address],
         {"VELMORA_SIGN_PASSWORD": PASSWORD},
         ["gave no time stamp (it answered HTTP 500", "leave out --timestamp, or try again later"], True),
        ("time-stamp server that answers junk", [args.payload, "--sign", pfx, "--timestamp", junk.address],
         {"VELMORA_SIGN_PASSWORD": PASSWORD},
         ['gave no time stamp (it answered HTTP 200, 27 bytes of text/html: "<html>no stamps here</html>")'], True),
        ("no password and no terminal", [args.payload, "--sign", pfx], {"VELMORA_SIGN_PASSWORD": None},
         [f"release: no password for {pfx}: set VELMORA_SIGN_PASSWORD or run from a terminal"], True),
        ("certificate not for code signing", [args.payload, "--sign", web_pfx], {"VELMORA_SIGN_PASSWORD": PASSWORD},
         ["is not for code signing (its extended key usage is TLS Web Server Authentication): "
          "use a code-signing certificate"], True),
        ("certificate without its private key", [args.payload, "--sign", keyless_pfx],
         {"VELMORA_SIGN_PASSWORD": PASSWORD}, ["holds no private key beside its certificate"], True),
    ]
    earlier = os.path.join(args.work, "earlier-release")
    os.makedirs(earlier)
    for name in OUTPUTS:
        with open(os.path.join(earlier, name), "w", encoding="utf-8") as f:
            f.write(f"the {name} of an earlier release\n")
    before = folder_state(earlier)
    failed = []
    for title, extra, env, messages, before_build in stops:
        status, output = run_release(args, earlier, *extra, env=env)
        lines = [line for line in output.splitlines() if line.startswith("release: ")]
        problems = [f"status {status}"] if status == 0 else []
        problems += [f"no '{m}'" for m in messages if m not in output]
        if "Traceback" in output or "CMake Error" in output:
            problems.append("a traceback or a CMake error instead of a message")
        if len(lines) != 1:
            problems.append(f"{len(lines)} 'release:' lines, expected one")
        if before_build and "[release] building" in output:
            problems.append("it started the build")
        if folder_state(earlier) != before:
            problems.append(f"the output folder changed: {sorted(os.listdir(earlier))}")
        if problems:
            failed.append(f"{title}: {'; '.join(problems)}\n{output}")
        else:
            print(f"{title}: stopped {'before' if before_build else 'after'} the build, output folder as it was:")
            print("  " + lines[0])
    failing.stop()
    junk.stop()
    if failed:
        sys.exit("\n".join(failed))
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
