#!/usr/bin/env python3
"""Checks of the finished program file.

    program_file.py imports|resources|size PROGRAM --objdump OBJDUMP --payload FOLDER ID=NAME...

imports:   a PE32 Windows GUI program whose import table names only kernel32 and the C runtime's
           msvcrt, both KnownDLLs on Windows and Wine's own under Wine: the loader resolves
           nothing else before the program runs, so it takes no DLL of a system name from the
           program's folder (a download folder); the other system DLLs are loaded from the
           system folder at their first call. It needs no MinGW, zlib or comctl32 DLL either.
resources: the version block, the icon group and the background picture the window shows.
size:      the program less its payload inputs (the ID=NAME list of the build) stays under 600 KB.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

ALLOWED_DLLS = {"kernel32.dll", "msvcrt.dll"}
OWN_SIZE_LIMIT = 600 * 1024
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION = 3, 10, 14, 16
BACKGROUND_ID = 200
LANG_ZH_CN = 0x0804


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        if not ok:
            self.items.append(what)

    def finish(self):
        for item in self.items:
            print("FAIL", item)
        if self.items:
            sys.exit(f"{len(self.items)} check(s) failed")
        print("all checks passed")


def check_imports(program, objdump, fail):
    dump = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, text=True, check=True).stdout
    fail.check("file format pei-i386" in dump, "objdump does not report file format pei-i386")
    fail.check(re.search(r"^Magic\s+010b\s+\(PE32\)", dump, re.M) is not None, "the optional header is not PE32")
    fail.check(re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", dump, re.M) is not None,
               "the subsystem is not Windows GUI (2)")
    dlls = re.findall(r"^\s*DLL Name: (\S+)", dump, re.M)
    fail.check("kernel32.dll" in (d.lower() for d in dlls), f"no import table found (DLLs: {dlls})")
    for dll in dlls:
        name = dll.lower()
        fail.check(name in ALLOWED_DLLS,
                   f"imports {dll}, which the loader would look for beside the program before it runs "
                   f"(only {', '.join(sorted(ALLOWED_DLLS))} may be imported; the others are delay-loaded)")
    print("imports:", ", ".join(dlls))


class Pe:
    """Just enough of a PE file to walk its resource tree."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
        self.sections = []
        for k in range(count):
            _, vsize, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, pe + 24 + optional + 40 * k)
            self.sections.append((rva, max(vsize, raw_size), raw_offset))
        self.rsrc_rva = struct.unpack_from("<I", data, pe + 24 + 96 + 8 * 2)[0]  # data directory 2

    def at(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA 0x{rva:x} is in no section")

    def resources(self):
        """{(type, id, language): bytes} for the numbered resources."""
        base, found = self.at(self.rsrc_rva), {}

        def walk(offset, path):
            named, numbered = struct.unpack_from("<HH", self.data, base + offset + 12)
            for k in range(named + numbered):
                ident, target = struct.unpack_from("<II", self.data, base + offset + 16 + 8 * k)
                key = path + (ident if not ident & 0x80000000 else f"name@{ident & 0x7FFFFFFF:x}",)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, key)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    found[key] = self.data[self.at(rva):self.at(rva) + size]

        walk(0, ())
        return found


def version_nodes(block, offset=0, end=None):
    """Parses a VS_VERSIONINFO tree: yields (key, value bytes, value type, children) per node."""
    end = len(block) if end is None else end
    while offset + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", block, offset)
        if length == 0:
            break
        key_end = offset + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[offset + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if value_type == 1 else value_length
        value = block[value_at:value_at + value_bytes]
        children_at = (value_at + value_bytes + 3) & ~3
        yield key, value, value_type, (block, children_at, offset + length)
        offset = (offset + length + 3) & ~3


def children(node):
    return list(version_nodes(*node[3]))


def check_resources(program, fail):
    with open(program, "rb") as f:
        res = Pe(f.read()).resources()

    versions = [k for k in res if k[0] == RT_VERSION]
    fail.check(versions == [(RT_VERSION, 1, LANG_ZH_CN)], f"version resources {versions}, expected one in 0x0804")
    if versions:
        root = next(version_nodes(res[versions[0]]))
        fixed = struct.unpack_from("<13I", root[1])
        fail.check(root[0] == "VS_VERSION_INFO" and fixed[0] == 0xFEEF04BD, "no VS_FIXEDFILEINFO")
        fail.check(fixed[2:6] == (0x00010000, 0, 0x00010000, 0), f"fixed file/product version words {fixed[2:6]}")
        strings, translation = {}, None
        for child in children(root):
            if child[0] == "StringFileInfo":
                for table in children(child):
                    fail.check(table[0] == "080404b0", f"string table {table[0]}, expected 080404b0")
                    for key, value, _, _ in children(table):
                        strings[key] = value.decode("utf-16-le").rstrip("\0")
            elif child[0] == "VarFileInfo":
                for var in children(child):
                    if var[0] == "Translation":
                        translation = struct.unpack_from("<HH", var[1])
        expected = {"FileDescription": "Quillet汉化组", "ProductName": "《Velmora》汉化0.99补丁安装与卸载器",
                    "FileVersion": "1.0.0.0", "ProductVersion": "1.0.0.0"}
        for key, value in expected.items():
            fail.check(strings.get(key) == value, f"version string {key} is {strings.get(key)!r}, expected {value!r}")
        fail.check(translation == (LANG_ZH_CN, 1200), f"Translation is {translation}, expected (0x0804, 1200)")

    groups = [k for k in res if k[0] == RT_GROUP_ICON]
    fail.check(len(groups) == 1, f"{len(groups)} icon groups, expected one")
    if groups:
        group = res[groups[0]]
        _, kind, count = struct.unpack_from("<HHH", group)
        images = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * k) for k in range(count)]
        sizes = sorted(w or 256 for w, *_ in images)
        fail.check(kind == 1 and sizes == [16, 32, 48, 256], f"icon group sizes {sizes}, expected 16, 32, 48, 256")
        for w, h, _, _, _, bits, size, ident in images:
            fail.check(w == h and bits == 32, f"icon {w or 256}: {bits} bits per pixel, expected a square 32-bit image")
            image = next((v for k, v in res.items() if k[:2] == (RT_ICON, ident)), None)
            fail.check(image is not None and len(image) == size, f"icon image {ident} missing or of the wrong size")
            if image is None:
                continue
            if image.startswith(b"\x89PNG"):
                pw, ph, depth, colour = struct.unpack_from(">IIBB", image, 16)
                fail.check((pw, ph, depth, colour) == (w or 256, h or 256, 8, 6),
                           f"icon image {ident}: PNG {pw}x{ph} depth {depth} type {colour}, expected 8-bit RGBA")
            else:
                _, bw, bh, _, bbits = struct.unpack_from("<IiiHH", image)
                fail.check((bw, bh, bbits) == (w or 256, 2 * (h or 256), 32), f"icon image {ident}: DIB {bw}x{bh}x{bbits}")

    pictures = [v for k, v in res.items() if k[:2] == (RT_RCDATA, BACKGROUND_ID)]
    fail.check(len(pictures) == 1, "no background picture resource")
    if pictures:
        frame = jpeg_frame(pictures[0])
        fail.check(frame == (0xC0, 8, 720, 1280, 3),
                   f"background picture frame {frame}, expected baseline (SOF0) 1280x720 with 3 components")


def jpeg_frame(data):
    """(frame marker, precision, height, width, components) of the first frame header."""
    if data[:2] != b"\xff\xd8":
        return None
    offset = 2
    while offset + 4 <= len(data) and data[offset] == 0xFF:
        marker, length = data[offset + 1], struct.unpack_from(">H", data, offset + 2)[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return (marker,) + struct.unpack_from(">BHHB", data, offset + 4)
        offset += 2 + length
    return None


def check_size(program, payload, names, fail):
    total = os.path.getsize(program)
    inputs = sum(os.path.getsize(os.path.join(payload, name)) for name in names)
    own = total - inputs
    print(f"program {total} bytes, payload inputs {inputs} bytes, the installer's own part {own} bytes")
    fail.check(own < OWN_SIZE_LIMIT, f"the installer's own part is {own / 1024:.0f} KB, over 600 KB")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("check", choices=("imports", "resources", "size"))
    ap.add_argument("program")
    ap.add_argument("--objdump", required=True)
    ap.add_argument("--payload", required=True)
    ap.add_argument("inputs", nargs="+", metavar="ID=NAME")
    args = ap.parse_args()
    fail = Failures()
    if args.check == "imports":
        check_imports(args.program, args.objdump, fail)
    elif args.check == "resources":
        check_resources(args.program, fail)
    else:
        check_size(args.program, args.payload, [word.split("=", 1)[1] for word in args.inputs], fail)
    fail.finish()


if __name__ == "__main__":
    main()
