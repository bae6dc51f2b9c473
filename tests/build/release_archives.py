#!/usr/bin/env python3
"""The release takes a picture archive only when the installer puts exactly its pictures into g00.

The 21 pictures of the payload folder are zipped by the real tools a translator has at hand
(Info-ZIP zip, 7-Zip, bsdtar, fastjar, Python's zipfile), in the ways the table below names. Each archive
goes into a copy of the payload folder and through the release command:

- a row the release refuses stops before the build, with one "release:" line, no traceback, and
  a line for the fault that names the entry, the fault and its fix;
- a row it accepts is built (one build folder for all, so only the payload is built again), its
  report gives the picture count and where the pictures' times come from, and the program is
  then run under Wine with /install /quiet in a game folder of its own: g00 must then hold the
  21 pictures byte for byte and nothing else, with the times the report promised.

    release_archives.py --source DIR --payload DIR --build DIR --work DIR"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import time
import zipfile

ARCHIVE = "translated/g00.zip"
# The tools run as on a translator's machine in China: a DOS time is then UTC+8's clock.
TOOL_TZ = "Asia/Shanghai"
TOOL_OFFSET = 8 * 3600
SEVEN_ZIP = shutil.which("7zz") or shutil.which("7z")


def run(command, cwd, stdout=None, shell=False):
    done = subprocess.run(command, cwd=cwd, stdout=stdout or subprocess.PIPE, stderr=subprocess.PIPE,
                          env={**os.environ, "TZ": TOOL_TZ, "LANG": "C.UTF-8"}, shell=shell)
    if done.returncode != 0:
        raise RuntimeError(f"{command} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")


# --- The tools. Each maker gets the folder of the pictures (the working folder of the tool) and
# the archive to write, and runs the tool as a translator would.
def info_zip(*options, files="*.g00"):
    return lambda pictures, out: run(f"zip -q {' '.join(options)} {out} {files}", pictures, shell=True)


def info_zip_streamed(pictures, out):
    # zip writes to a pipe it cannot seek back in: sizes and CRC-32 in data descriptors.
    with open(out, "wb") as f:
        run("zip -q - *.g00 | cat", pictures, stdout=f, shell=True)


def seven_zip(*options, files="*.g00"):
    return lambda pictures, out: run(f"{SEVEN_ZIP} a -tzip -bd -bso0 {' '.join(options)} {out} {files}",
                                     pictures, shell=True)


def bsdtar(*options, streamed=False):
    def make(pictures, out):
        if streamed:
            with open(out, "wb") as f:
                run(f"bsdtar --format zip {' '.join(options)} -cf - *.g00 | cat", pictures, stdout=f, shell=True)
        else:
            run(f"bsdtar --format zip {' '.join(options)} -cf {out} *.g00", pictures, shell=True)
    return make


def python_zip(body):
    """A Python script with `z` the open ZipFile and `names` the pictures in order; `out` and
    `pictures` are known to it."""
    script = ("import os, sys, time, zipfile\n"
              "out, names = sys.argv[1], sorted(n for n in os.listdir('.') if n.endswith('.g00'))\n"
              "def stamp(n): return time.localtime(os.stat(n).st_mtime)[:6]\n" + body)
    return lambda pictures, out: run([sys.executable, "-c", script, out], pictures)


PY_DEFAULT = "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names: z.write(n)\n"


def with_extra_files(maker, *files):
    """The maker run on a copy of the pictures beside which lie the given files: (name, source picture)."""
    def make(pictures, out):
        folder = out + ".files"
        shutil.copytree(pictures, folder)
        for name, source in files:
            os.makedirs(os.path.dirname(os.path.join(folder, name)) or folder, exist_ok=True)
            shutil.copy2(os.path.join(pictures, source), os.path.join(folder, name))
        maker(folder, out)
    return make


def read_only(maker):
    def make(pictures, out):
        folder = out + ".files"
        shutil.copytree(pictures, folder)
        for name in os.listdir(folder):
            os.chmod(os.path.join(folder, name), 0o444)
        maker(folder, out)
    return make


def folder_g00(pictures, out):
    """The folder g00 itself zipped, as "send to compressed folder" on the folder does."""
    parent = out + ".files"
    shutil.copytree(pictures, os.path.join(parent, "g00"))
    run(f"zip -q -r {out} g00", parent, shell=True)


def self_extractor(pictures, out):
    """A program in front of the archive, its offsets adjusted as a self-extractor's are (zip -A)."""
    plain = out + ".plain.zip"
    run(f"zip -q {plain} *.g00", pictures, shell=True)
    with open(out, "wb") as f, open(plain, "rb") as zipped:
        f.write(b"MZ" + bytes(4094) + zipped.read())
    run(f"zip -q -A {out}", pictures, shell=True)


def zeros(count, size):
    return python_zip(PY_DEFAULT +
                      f"with zipfile.ZipFile(out, 'a', zipfile.ZIP_DEFLATED) as z:\n"
                      f"    for k in range({count}):\n"
                      f"        with z.open(f'zeros{{k}}.g00', 'w', force_zip64=True) as e:\n"
                      f"            for _ in range({size >> 20}): e.write(bytes(1 << 20))\n")


def fastjar(pictures, out):
    run(f"fastjar cf {out} *.g00", pictures, shell=True)


def with_comment(maker, length):
    """The archive given a comment of `length` bytes afterwards (Python's zipfile, as a tool that
    sets one does)."""
    def make(pictures, out):
        maker(pictures, out)
        with zipfile.ZipFile(out, "a") as z:
            z.comment = b"c" * length
    return make


def appended(maker, count):
    """`count` bytes appended after the archive's end, as a tool that adds to a file does."""
    def make(pictures, out):
        maker(pictures, out)
        with open(out, "ab") as f:
            f.write(b"x" * count)
    return make


def on_copy(change):
    """A maker run on a copy of the pictures that `change(folder, names)` altered first."""
    def wrap(maker):
        def make(pictures, out):
            folder = out + ".files"
            shutil.copytree(pictures, folder)
            change(folder, sorted(os.listdir(folder)))
            maker(folder, out)
        return make
    return wrap


def set_times(folder, names):
    stamp = time.mktime((2040, 5, 1, 12, 0, 0, 0, 0, -1))
    for name in names:
        os.utime(os.path.join(folder, name), (stamp, stamp))


def make_links(folder, names):
    """Each picture a symbolic link to the picture itself, kept beside it."""
    os.makedirs(os.path.join(folder, ".real"))
    for name in names:
        os.replace(os.path.join(folder, name), os.path.join(folder, ".real", name))
        os.symlink(os.path.join(folder, ".real", name), os.path.join(folder, name))


def add_g00_folder(folder, names):
    os.makedirs(os.path.join(folder, "g00"))


dated_2040, as_links, beside_g00_folder = on_copy(set_times), on_copy(make_links), on_copy(add_g00_folder)


def zip64_locator_of_0_disks(pictures, out):
    """zip -fz's archive with the Zip64 locator's number of disks 0, as some writers leave it."""
    info_zip("-fz")(pictures, out)
    with open(out, "r+b") as f:
        data = f.read()
        f.seek(data.rfind(b"PK\x06\x07") + 16)
        f.write(bytes(4))


def bsdtar_dot(pictures, out):
    """bsdtar -f g00.zip . in the pictures' folder: every name starts with ./, and "./" itself."""
    run(f"bsdtar --format zip -cf {out} .", pictures, shell=True)


def gbk_name_without_flag(pictures, out):
    """Explorer's archive on a Chinese Windows: a GBK name, no UTF-8 flag; here "图片.g00", whose
    GBK bytes are valid UTF-8 too. Python flags every name it cannot write in ASCII, so a
    placeholder of the same length is written and then replaced in both headers."""
    python_zip(PY_DEFAULT + "with zipfile.ZipFile(out, 'a', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.write('_cw_exit.g00', 'TUPI.g00')\n")(pictures, out)
    with open(out, "rb") as f:
        data = f.read()
    with open(out, "wb") as f:
        f.write(data.replace(b"TUPI.g00", "图片.g00".encode("gbk")))


UT, DOS = "UT", "DOS"
# name, maker, then for an accepted row where the times come from (UT or DOS), for a refused one
# the texts its line must hold ("E": the archive's path).
ROWS = [
    ("Info-ZIP plain", info_zip(), UT),
    ("Info-ZIP -0", info_zip("-0"), UT),
    ("Info-ZIP -9", info_zip("-9"), UT),
    ("Info-ZIP -X (no extra fields)", info_zip("-X"), DOS),
    ("Info-ZIP -fd (data descriptors)", info_zip("-fd"), UT),
    ("Info-ZIP -fz (Zip64 end record)", info_zip("-fz"), UT),
    ("Info-ZIP streamed", info_zip_streamed, UT),
    ("Info-ZIP read-only files", read_only(info_zip()), UT),
    ("7-Zip -mx=0", seven_zip("-mx=0"), DOS),
    ("7-Zip -mx=1", seven_zip("-mx=1"), DOS),
    ("7-Zip -mx=3", seven_zip("-mx=3"), DOS),
    ("7-Zip -mx=5", seven_zip("-mx=5"), DOS),
    ("7-Zip -mx=7", seven_zip("-mx=7"), DOS),
    ("7-Zip -mx=9", seven_zip("-mx=9"), DOS),
    ("bsdtar deflate", bsdtar(), UT),
    ("bsdtar store", bsdtar("--options", "zip:compression=store"), UT),
    ("bsdtar streamed", bsdtar(streamed=True), UT),
    ("bsdtar Zip64", bsdtar("--options", "zip:zip64"), UT),
    ("Python deflate", python_zip(PY_DEFAULT), DOS),
    ("Python stored", python_zip("with zipfile.ZipFile(out, 'w') as z:\n    for n in names: z.write(n)\n"), DOS),
    ("Python Zip64", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        i = zipfile.ZipInfo(n, stamp(n)); i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        with z.open(i, 'w', force_zip64=True) as e: e.write(open(n, 'rb').read())\n"), DOS),
    ("Python UTF-8 flag on ASCII names", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        i = zipfile.ZipInfo(n, stamp(n)); i.flag_bits |= 0x800; i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        z.writestr(i, open(n, 'rb').read())\n"), DOS),
    ("Python reversed order", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in reversed(names): z.write(n)\n"),
     DOS),
    ("Python extra fields and comments", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    z.comment = b'Quillet pictures'\n"
        "    for n in names:\n        i = zipfile.ZipInfo(n, stamp(n)); i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        i.extra = b'\\xfe\\xca\\x04\\x00abcd'; i.comment = b'picture ' + n.encode()\n"
        "        z.writestr(i, open(n, 'rb').read())\n"), DOS),
    ("Python data descriptors (unseekable output)", python_zip(
        "class Pipe:\n    def __init__(s, f): s.f = f\n    def write(s, b): return s.f.write(b)\n"
        "    def flush(s): s.f.flush()\n"
        "with open(out, 'wb') as f, zipfile.ZipFile(Pipe(f), 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for n in names: z.write(n)\n"), DOS),
    ("Python read-only attribute", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        i = zipfile.ZipInfo(n, stamp(n)); i.compress_type = zipfile.ZIP_DEFLATED; i.external_attr = 0x21\n"
        "        z.writestr(i, open(n, 'rb').read())\n"), DOS),
    # --- Refused.
    ("7-Zip -mm=BZip2", seven_zip("-mm=BZip2"),
     ["entries \"CG_MY09_EX.g00\"", "are compressed with BZip2 (method 12), which the installer cannot unpack: "
      "use Deflate or Store"]),
    ("7-Zip -mm=LZMA", seven_zip("-mm=LZMA"), ["compressed with LZMA (method 14)", "use Deflate or Store"]),
    ("7-Zip -mm=Deflate64", seven_zip("-mm=Deflate64"), ["compressed with Deflate64 (method 9)",
                                                         "use Deflate or Store"]),
    ("7-Zip -mm=PPMd", seven_zip("-mm=PPMd"), ["compressed with PPMd (method 98)", "use Deflate or Store"]),
    ("Python BZIP2", python_zip(PY_DEFAULT.replace("ZIP_DEFLATED", "ZIP_BZIP2")),
     ["compressed with BZip2 (method 12)", "use Deflate or Store"]),
    ("Python LZMA", python_zip(PY_DEFAULT.replace("ZIP_DEFLATED", "ZIP_LZMA")),
     ["compressed with LZMA (method 14)", "use Deflate or Store"]),
    ("the folder g00 zipped", folder_g00,
     ['the 22 entries "g00/"', 'are in the folder "g00/": the installer would put them into g00\\g00\\: '
      'zip the pictures themselves, not the folder g00']),
    ("pictures in a subfolder", with_extra_files(info_zip(files="-r *.g00 sub"), ("sub/x.g00", "_cw_exit.g00")),
     ['the 2 entries "sub/" and "sub/x.g00" are in the folder "sub/"', "put the pictures at the top of the archive"]),
    ("letter-case twins", with_extra_files(info_zip(), ("_CW_EXIT.g00", "_cw_load.g00")),
     ['differs from "_CW_EXIT.g00" only in letter case', "keep one of them"]),
    ("one name twice", python_zip(PY_DEFAULT + "with zipfile.ZipFile(out, 'a') as z:\n"
                                  "    import warnings; warnings.simplefilter('ignore'); z.write('_cw_exit.g00')\n"),
     ['entry "_cw_exit.g00" is in the archive twice: keep one copy']),
    ("a self-extractor renamed (zip -A)", self_extractor,
     ["has 4096 bytes of something else in front of the archive", "make a plain .zip of the pictures"]),
    ("1 GiB of zeros", zeros(1, 1 << 30),
     ['entry "zeros0.g00" unpacks to 1073741824 bytes, more than the 16777216 bytes (16 MiB) one picture may have']),
    ("five pictures of 15 MiB", zeros(5, 15 << 20),
     ["unpack to 85449688 bytes in all, more than the 67108864 bytes (64 MiB)"]),
    ("ZipCrypto (zip -P)", info_zip("-P", "secret"),
     ["are encrypted, so the installer cannot unpack them: remove the password"]),
    ("ZipCrypto (7-Zip -p)", seven_zip("-psecret"), ["are encrypted", "remove the password"]),
    ("AES (7-Zip -mem=AES256)", seven_zip("-psecret", "-mem=AES256"), ["are encrypted", "remove the password"]),
    ("a GBK name without the UTF-8 flag",
     with_extra_files(info_zip(), ("\udcba\udcba\udcbb\udcaf.g00", "_cw_exit.g00")),
     ['entry "汉化.g00" has a name that is neither ASCII nor marked as UTF-8',
      'the installer would read it in code page 437 as "║║╗».g00"']),
    ("__MACOSX entries", with_extra_files(info_zip(files="-r *.g00 __MACOSX"),
                                          ("__MACOSX/._CG_MY09_EX.g00", "_cw_exit.g00")),
     ['entries "__MACOSX/"', "are macOS's Finder data, not pictures", 'zip -d g00.zip "__MACOSX/*"']),
    ("AppleDouble ._ files", with_extra_files(info_zip(files="*.g00 ._*"), ("._CG_MY09_EX.g00", "_cw_exit.g00")),
     ['entry "._CG_MY09_EX.g00" is macOS\'s Finder data, not pictures', 'zip -d g00.zip "._*"']),
    # The installer's reader finds the archive's end only in the last 65535 bytes of the file.
    ("a comment of 65514 bytes", with_comment(info_zip(), 65514),
     ["has an archive comment of 65514 bytes", "the comment may have at most 65513 bytes"]),
    ("a comment of 65535 bytes", with_comment(info_zip(), 65535), ["has an archive comment of 65535 bytes"]),
    ("65514 bytes appended", appended(info_zip(), 65514),
     ["has 65514 bytes after the archive's end", "keep only the archive, its first"]),
    ("65535 bytes appended", appended(info_zip(), 65535), ["has 65535 bytes after the archive's end"]),
    ("70000 bytes appended", appended(info_zip(), 70000), ["has 70000 bytes after the archive's end"]),
    ("a Zip64 locator of 0 disks", zip64_locator_of_0_disks,
     ["has a Zip64 end locator that names disk 0 of 0 disks (it must be disk 0 of 1)"]),
    # What the installer would write other than the pictures, or with other times than the report's.
    ("links, bsdtar", as_links(bsdtar()),
     ["are symbolic links", "zip the pictures themselves, not links to them (zip without -y; bsdtar -L)"]),
    ("links, Info-ZIP -y", as_links(info_zip("-y")), ["are symbolic links", "not links to them"]),
    ("DOS date 0 (Go's Writer.Create)", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        i = zipfile.ZipInfo(n, (1980, 0, 0, 0, 0, 0)); i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        z.writestr(i, open(n, 'rb').read())\n"),
     ["have a DOS date or time that is no date (1980-00-00 00:00:00", "Go: set FileHeader.Modified"]),
    ("pictures of 2040, Info-ZIP", dated_2040(info_zip()),
     ["have \"UT\" times past 2038", "give the pictures their real times"]),
    ("pictures of 2040, bsdtar", dated_2040(bsdtar()), ["have \"UT\" times past 2038"]),
    ("two UT blocks an hour apart", python_zip(
        "import struct\nwith zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        t = int(os.stat(n).st_mtime); i = zipfile.ZipInfo(n, stamp(n))\n"
        "        i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        i.extra = struct.pack('<HHBi', 0x5455, 5, 1, t) + struct.pack('<HHBi', 0x5455, 5, 1, t + 3600)\n"
        "        z.writestr(i, open(n, 'rb').read())\n"),
     ["have several \"UT\" time fields that disagree"]),
    # One line for each kind of fault, with the fix that helps.
    ("names starting ./ (bsdtar -f g00.zip .)", bsdtar_dot,
     ['the 22 entries "./"', 'are named with "./" in front',
      "zip from inside the pictures' folder without ./: `zip g00.zip *.g00`"]),
    ("a g00/ folder entry beside the pictures", beside_g00_folder(info_zip(files="g00 *.g00")),
     ['entry "g00/" is a folder entry with nothing in it', 'take it out (zip -d g00.zip "g00/")']),
    ("fastjar cf", fastjar,
     ['the 2 entries "META-INF/" and "META-INF/MANIFEST.MF" are the manifest that jar writes',
      "zip the pictures with zip, not jar"]),
    ("one-part split archive (zip -s)", info_zip("-s", "1g"),
     ["is marked as a split archive (zip -s) though it is all in one file", "zip the pictures again without -s"]),
    ("a GBK name that is valid UTF-8 too (Explorer)", gbk_name_without_flag,
     ['entry "图片.g00" has a name that is neither ASCII nor marked as UTF-8']),
    ("a picture with a folder's attributes", python_zip(
        "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n    for n in names:\n"
        "        i = zipfile.ZipInfo(n, stamp(n)); i.compress_type = zipfile.ZIP_DEFLATED\n"
        "        i.external_attr = 0x10 if n == '_cw_exit.g00' else 0x20\n"
        "        z.writestr(i, open(n, 'rb').read())\n"),
     ['entry "_cw_exit.g00" is marked as a folder by its attributes']),
]


def slug(title):
    return "".join(c if c.isalnum() else "-" for c in title).strip("-")


def extract_pictures(payload, folder):
    """The payload's pictures as files, each with its DOS time taken in the tools' time zone as
    its modification time, as a translator's copies would have."""
    os.makedirs(folder)
    os.environ["TZ"] = TOOL_TZ
    time.tzset()
    with zipfile.ZipFile(os.path.join(payload, ARCHIVE)) as z:
        for info in z.infolist():
            path = os.path.join(folder, info.filename)
            with open(path, "wb") as f:
                f.write(z.read(info))
            stamp = time.mktime(info.date_time + (0, 0, -1))
            os.utime(path, (stamp, stamp))
    del os.environ["TZ"]
    time.tzset()
    return sorted(os.listdir(folder))


def release(args, payload, out):
    command = ["bash", os.path.join(args.source, "scripts", "release.sh"), payload, "--out", out,
               "--build", os.path.join(args.work, "build")]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout


def payload_with(args, folder, archive):
    """A copy of the payload folder (hard links) whose picture archive is `archive`."""
    for parent, _, files in os.walk(args.payload):
        for name in files:
            source = os.path.join(parent, name)
            target = os.path.join(folder, os.path.relpath(source, args.payload))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.relpath(source, args.payload) == ARCHIVE:
                shutil.copy(archive, target)
            else:
                os.link(source, target)
    return folder


def install_under_wine(args, exe, game):
    """Runs the program with /install /quiet in `game` (holding the game's own files), its
    shortcut into a desktop folder of its own; returns (status, output)."""
    for name in ("Scene.pck", "Gameexe.dat"):
        shutil.copy(os.path.join(args.payload, "stock", name), os.path.join(game, name))
    os.makedirs(os.path.join(game, "g00"))
    os.makedirs(os.path.join(game, "desktop"))
    shutil.copy(exe, os.path.join(game, "VelmoraPatch.exe"))
    if os.geteuid() == 0:
        subprocess.run(["chown", "-R", "velmora-test:", game], check=True)
    desktop = "Z:" + os.path.join(game, "desktop").replace("/", "\\")
    script = ('. "$1/scripts/wine-env.sh" && velmora_wine_vars "$2" && cd "$3" && '
              'velmora_wine wine VelmoraPatch.exe /install /quiet /desktop "$4"')
    done = subprocess.run(["bash", "-c", script, "sh", args.source, args.build, game, desktop],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, stdin=subprocess.DEVNULL)
    return done.returncode, done.stdout


def installed_faults(args, game, names, times):
    """What is wrong with g00 after the install: not the 21 pictures alone, a byte or a time off."""
    faults = []
    g00 = os.path.join(game, "g00")
    found = sorted(os.listdir(g00))
    if found != names:
        faults.append(f"g00 holds {found}, not the {len(names)} pictures")
    for name in names:
        path = os.path.join(g00, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f, open(os.path.join(args.work, "pictures", name), "rb") as g:
            if f.read() != g.read():
                faults.append(f"{name} differs from the picture zipped")
        picture = os.stat(os.path.join(args.work, "pictures", name)).st_mtime
        # A "UT" field carries the moment itself; a DOS time the tool's clock, which the
        # installer takes as UTC: TOOL_OFFSET later.
        want = picture if times == UT else picture + TOOL_OFFSET
        got = os.stat(path).st_mtime
        if abs(got - want) > 1:
            faults.append(f"{name} has the time {time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(got))} UTC, "
                          f"the report promised {time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(want))} UTC")
            break
    return faults


REPORT_TIMES = {UT: 'times of all pictures: from their "UT" fields',
                DOS: 'times of all pictures: DOS times only (no "UT" field)'}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("source", "payload", "build", "work"):
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    if os.geteuid() == 0:
        os.chmod(args.work, 0o755)
    if not SEVEN_ZIP or not all(shutil.which(tool) for tool in ("bsdtar", "zip", "fastjar")):
        sys.exit("zip, 7-Zip (7zz or 7z), bsdtar and fastjar are needed: scripts/setup.sh installs them")
    names = extract_pictures(args.payload, os.path.join(args.work, "pictures"))

    started = time.monotonic()
    rows = []
    for title, maker, expected in ROWS:
        folder = os.path.join(args.work, "rows", slug(title))
        os.makedirs(folder)
        archive = os.path.join(folder, "g00.zip")
        maker(os.path.join(args.work, "pictures"), archive)
        rows.append((title, folder, archive, expected))
    made = time.monotonic()

    failed, accepted = [], []
    for title, folder, archive, expected in rows:
        payload = payload_with(args, os.path.join(folder, "payload"), archive)
        out = os.path.join(folder, "release")
        status, output = release(args, payload, out)
        problems = []
        if "Traceback" in output or "CMake Error" in output:
            problems.append("a traceback or a CMake error instead of a message")
        if isinstance(expected, list):
            lines = [line for line in output.splitlines() if line.startswith("  - ")]
            culprit = [line for line in lines if f"{payload}/{ARCHIVE}" in line]
            if status == 0:
                problems.append("the release took it")
            missing = [m for m in expected if not any(m in line for line in culprit)]
            if missing:
                problems.append(f"no line of the archive holds {missing}")
            if len([line for line in output.splitlines() if line.startswith("release: ")]) != 1:
                problems.append("not one 'release:' line")
            if "[release] building" in output:
                problems.append("it started the build")
            if not problems:
                print(f"refused  {title}:\n  {culprit[0].strip()}")
        else:
            if status != 0:
                problems.append(f"the release refused it (status {status})")
            else:
                with open(os.path.join(out, "report.txt"), encoding="utf-8") as f:
                    report = f.read()
                for want in (f"{len(names)} pictures for g00", REPORT_TIMES[expected]):
                    if want not in report:
                        problems.append(f"the report lacks {want!r}")
                # The rows share a build folder: the program must carry this row's archive.
                with open(archive, "rb") as f, open(os.path.join(out, "VelmoraPatch.exe"), "rb") as g:
                    if f.read() not in g.read():
                        problems.append("the program does not carry the archive")
                accepted.append((title, folder, expected))
        if problems:
            failed.append(f"{title}: {'; '.join(problems)}\n{output}")
    built = time.monotonic()

    def install(row):
        title, folder, expected = row
        game = os.path.join(folder, "game")
        os.makedirs(game)
        status, output = install_under_wine(args, os.path.join(folder, "release", "VelmoraPatch.exe"), game)
        faults = [f"the install ended with {status}"] if status != 0 else []
        return title, faults + installed_faults(args, game, names, expected), output

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for title, faults, output in pool.map(install, accepted):
            if faults:
                failed.append(f"{title}: installed under Wine: {'; '.join(faults)}\n{output}")
            else:
                print(f"accepted {title}: installed under Wine, the {len(names)} pictures byte for byte, "
                      "with the times the report gives")
    print(f"{len(rows)} archives made in {made - started:.1f} s; released (the accepted ones built) in "
          f"{built - made:.1f} s; {len(accepted)} installed under Wine in {time.monotonic() - built:.1f} s")
    if failed:
        sys.exit("\n".join(failed))
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
