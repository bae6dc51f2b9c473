#!/usr/bin/env python3
"""Two fresh builds of the program in different folders, from the same sources and payload,
must give the same bytes: otherwise a time stamp or a build path has crept into the program."""
import os
import shutil
import struct
import sys

import scratch


def section_of(program, offset):
    """The name of the PE section whose file bytes hold offset, to say where two builds differ."""
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    count, optional = struct.unpack_from("<HH", program, pe + 6)[0], struct.unpack_from("<H", program, pe + 20)[0]
    table = pe + 24 + optional
    for k in range(count):
        name, _, _, raw_size, raw_offset = struct.unpack_from("<8sIIII", program, table + 40 * k)
        if raw_offset <= offset < raw_offset + raw_size:
            return name.rstrip(b"\0").decode()
    return "headers" if offset < table + 40 * count else "outside the sections"


def snapshot(source, target):
    """A copy of the sources without build folders, so that edits made while the test runs
    reach both builds or neither."""
    def skip(folder, names):
        top = {"build", "dist", ".git"} if os.path.samefile(folder, source) else set()
        return [n for n in names if n in top or os.path.isfile(os.path.join(folder, n, "CMakeCache.txt"))]

    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target, ignore=skip, symlinks=True)


def main():
    args = scratch.parse_args(__doc__.splitlines()[0])
    sources = os.path.join(args.work, "repro-src")
    snapshot(args.source, sources)
    args.source = sources
    programs = []
    for name in ("repro-a", "repro-b"):
        folder = os.path.join(args.work, name)
        status, output = scratch.configure(args, folder)
        if status == 0:  # only the program: the tests and GoogleTest are not needed to compare it
            status, output = scratch.build(args, folder, "VelmoraPatch")
        if status != 0:
            print(output)
            sys.exit(f"building in {folder} failed with status {status}")
        with open(os.path.join(folder, "dist", "VelmoraPatch.exe"), "rb") as f:
            programs.append(f.read())
    a, b = programs
    if a != b:
        diffs = [k for k in range(min(len(a), len(b))) if a[k] != b[k]]
        print(f"the two programs differ: {len(a)} and {len(b)} bytes, {len(diffs)} differing bytes")
        for k in diffs[:20]:
            print(f"  offset 0x{k:08x} in {section_of(a, k)}: {a[k]:02x} / {b[k]:02x}")
        sys.exit("the build is not reproducible (the scratch folders are kept for a look)")
    print(f"both builds give the same {len(a)}-byte program")
    for name in ("repro-src", "repro-a", "repro-b"):
        shutil.rmtree(os.path.join(args.work, name), ignore_errors=True)


if __name__ == "__main__":
    main()
