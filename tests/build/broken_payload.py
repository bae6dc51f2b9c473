#!/usr/bin/env python3
"""A payload folder that cannot be built in stops the configure, and the message names the file
at fault, so whoever prepares a release payload knows which file to fix."""
import os
import shutil
import struct
import sys
import zlib
from concurrent.futures import ThreadPoolExecutor

import scratch


def remove(name):
    def apply(folder):
        os.remove(os.path.join(folder, name))
    return apply


def rewrite_archive(change):
    def apply(folder):
        path = os.path.join(folder, "translated", "g00.zip")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        change(data)
        with open(path, "wb") as f:
            f.write(data)
    return apply


def empty(name):
    def apply(folder):
        open(os.path.join(folder, name), "wb").close()
    return apply


def only_readme(data):
    # A one-entry archive of readme.txt, stored: the local header, the central header, the end.
    text, name = b"read me\n", b"readme.txt"
    crc = zlib.crc32(text)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, len(text), len(text), len(name), 0)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, len(text), len(text),
                          len(name), 0, 0, 0, 0, 0x20, 0)
    size = len(local) + len(name) + len(text)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central) + len(name), size, 0)
    data[:] = local + name + text + central + name + end


def first_entry_data(data):
    """Offset of the first entry's compressed bytes, behind its local header and name."""
    name_length, extra_length = struct.unpack_from("<HH", data, 26)
    return 30 + name_length + extra_length


def not_a_zip(data):
    data[:] = b"MZ" + bytes(range(256)) * 64  # some other file put in its place


def broken_deflate(data):
    data[first_entry_data(data)] |= 0x06  # block type 3, which deflate does not have


def wrong_crc(data):
    data[first_entry_data(data) + 5000] ^= 0x55  # still inflates, to bytes of another CRC-32


CASES = [  # name, change to a copy of the good payload, file the message must name
    ("missing translated scene", remove("translated/Scene.pck"), "translated/Scene.pck"),
    ("missing stock config", remove("stock/Gameexe.dat"), "stock/Gameexe.dat"),
    ("missing settings", remove("translated/SiglusEnginePatch.ini"), "translated/SiglusEnginePatch.ini"),
    ("archive not a ZIP", rewrite_archive(not_a_zip), "translated/g00.zip"),
    ("archive with broken deflate data", rewrite_archive(broken_deflate), "translated/g00.zip"),
    ("archive entry with a wrong CRC-32", rewrite_archive(wrong_crc), "translated/g00.zip"),
    # The configure step makes the release command's check of the set: two of its cases.
    ("empty translated scene", empty("translated/Scene.pck"), "translated/Scene.pck is empty"),
    ("archive holding only readme.txt", rewrite_archive(only_readme), 'translated/g00.zip entry "readme.txt"'),
]


def run_case(args, index, case):
    title, change, culprit = case
    base = os.path.join(args.work, f"case{index}")
    payload, build_dir = os.path.join(base, "payload"), os.path.join(base, "build")
    shutil.rmtree(base, ignore_errors=True)
    shutil.copytree(args.payload, payload)
    change(payload)
    status, output = scratch.configure(args, build_dir, payload)
    problems = []
    if status == 0:
        problems.append("the configure succeeded")
    if f"{payload}/{culprit}" not in output:
        problems.append(f"the output does not name {payload}/{culprit}")
    if "Traceback" in output:
        problems.append("the check died with a Python traceback instead of a message")
    return title, problems, output


def main():
    args = scratch.parse_args(__doc__.splitlines()[0])
    with ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        results = list(pool.map(lambda ic: run_case(args, *ic), enumerate(CASES)))
    failed = 0
    for title, problems, output in results:
        if problems:
            failed += 1
            print(f"FAIL {title}: {'; '.join(problems)}\n--- configure output ---\n{output}---")
        else:
            print(f"ok   {title}")
    if failed:
        sys.exit(f"{failed} of {len(CASES)} broken payloads were not reported as they should be")
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
