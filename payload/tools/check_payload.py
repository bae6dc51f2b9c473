#!/usr/bin/env python3
"""Checks a payload folder before it is built in, and names every problem it finds at once.

    check_payload.py FOLDER ID=NAME...

The ID=NAME words are the build's list of payload inputs (cmake/PayloadInputs.cmake). The set
must be what the installer writes into a game folder: each input where it belongs, none empty
but the one-byte settings file, the game's own scene archive and configuration different from
the translated ones, a picture archive that holds only pictures for g00 under names the
installer accepts, and a launcher and support library that are 32-bit Windows programs of the
right kind. A good set prints each input's size and CRC-32 and whether it is the known release
set; a wrong one prints the problems to standard error and exits with status 1."""
import os
import struct
import sys
import zlib

from picture_archive import archive_problems, describe_pictures, is_safe_entry_name  # noqa: F401

RELEASE = {  # name: release size, release CRC-32
    "translated/g00.zip": (2621248, 0x64A324CE),
    "translated/mirelo_chs.exe": (292352, 0xC48697BF),
    "translated/Scene.pck": (1752246, 0x56538171),
    "translated/SiglusUniversalPatch.dll": (110592, 0x7FA47185),
    "translated/Gameexe.dat": (15755, 0x348998D7),
    "translated/SiglusEnginePatch.ini": (1, 0xB969BE79),
    "stock/Scene.pck": (1587443, 0xEA33D37B),
    "stock/Gameexe.dat": (10199, 0x31554006),
}
# The translated file and the game's own file it replaces: the two must differ.
PAIRS = [("TranslatedScene", "StockScene"), ("TranslatedConfig", "StockConfig")]


# --- The checks. Each returns a list of problems, each naming the file it is about.
def where_each_goes(folder, entries, missing):
    """One problem for all the inputs that are not where they belong: where each goes, and
    where a file of that name was found instead (a flat folder, a folder one level off)."""
    placed = {os.path.normpath(os.path.join(folder, name)) for name in entries.values()}
    found = {}
    for parent, folders, files in os.walk(folder):
        folders.sort()
        for file in sorted(files):
            path = os.path.normpath(os.path.join(parent, file))
            if path not in placed:
                found.setdefault(file.lower(), []).append(path)
    lines = []
    for name in missing:
        others = found.get(os.path.basename(name).lower(), [])
        seen = f"found {' and '.join(others)}" if others else "not found anywhere in the folder"
        lines.append(f"    {folder}/{name}  ({seen})")
    # "1 of the 8 inputs is not where it belongs", "2 of the 8 inputs are not where they belong"
    count = "is not where it belongs" if len(missing) == 1 else "are not where they belong"
    stock = sorted({os.path.dirname(entries[s]) for _, s in PAIRS if s in entries})
    translated = sorted({os.path.dirname(n) for n in entries.values()} - set(stock))
    hint = (f"    ({' and '.join(f'{t}/' for t in translated)} holds the translation's files, "
            f"{' and '.join(f'{s}/' for s in stock)} the game's own copies of the files it replaces)")
    return [f"{len(missing)} of the {len(entries)} inputs {count}; {'it goes' if len(missing) == 1 else 'each goes'} here:\n" +
            "\n".join(lines + [hint])]


def check_sizes(folder, entries, data):
    problems = []
    for ident, name in entries.items():
        if ident not in data:
            continue
        size = len(data[ident])
        if ident == "SupportSettings":
            if size != 1:
                problems.append(f"{folder}/{name} is {size} bytes: the settings file is exactly one byte")
        elif size == 0:
            problems.append(f"{folder}/{name} is empty (0 bytes)")
    return problems


def check_pairs(folder, entries, data):
    problems = []
    for translated, stock in PAIRS:
        if translated in data and stock in data and data[stock] and data[stock] == data[translated]:
            problems.append(f"{folder}/{entries[stock]} is the same file as {folder}/{entries[translated]}: "
                            f"{os.path.dirname(entries[stock])}/ holds the game's own copy, "
                            f"{os.path.dirname(entries[translated])}/ the translated one")
    return problems


def check_archive(folder, name, data):
    if not data:
        return []  # already named as empty
    return [f"{folder}/{name} {problem}" for problem in archive_problems(f"{folder}/{name}")]


def pe_kind(data):
    """(machine, subsystem, is a DLL) of a PE file, or a text saying why it is none."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return "is not a Windows program (no MZ header)"
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 + 70 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        return "is not a Windows program (no PE header)"
    machine, characteristics = struct.unpack_from("<H", data, pe + 4)[0], struct.unpack_from("<H", data, pe + 22)[0]
    magic, subsystem = struct.unpack_from("<H", data, pe + 24)[0], struct.unpack_from("<H", data, pe + 24 + 68)[0]
    if machine != 0x014C or magic != 0x10B:
        return f"is not a 32-bit (i386) Windows program (machine 0x{machine:04x}, optional header 0x{magic:x})"
    return machine, subsystem, bool(characteristics & 0x2000)


def check_programs(folder, entries, data):
    problems = []
    for ident, want_dll in (("TranslatedExecutable", False), ("SupportLibrary", True)):
        if not data.get(ident):
            continue
        path = f"{folder}/{entries[ident]}"
        kind = pe_kind(data[ident])
        if isinstance(kind, str):
            problems.append(f"{path} {kind}")
        elif want_dll and not kind[2]:
            problems.append(f"{path} is a program, not a DLL: the support library is a DLL")
        elif not want_dll and kind[2]:
            problems.append(f"{path} is a DLL, not a program: the launcher is a Windows GUI program")
        elif not want_dll and kind[1] != 2:
            problems.append(f"{path} is not a Windows GUI program (subsystem {kind[1]}, expected 2)")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: check_payload.py FOLDER ID=NAME...")
    folder = sys.argv[1].rstrip("/") or "/"
    entries = dict(word.split("=", 1) for word in sys.argv[2:])
    data, problems, missing = {}, [], []
    for ident, name in entries.items():
        path = f"{folder}/{name}"
        try:
            with open(path, "rb") as f:
                data[ident] = f.read()
        except FileNotFoundError:
            missing.append(name)
        except OSError as e:
            problems.append(f"{path} cannot be read ({e.strerror})")
    if missing:
        problems += where_each_goes(folder, entries, missing)
    problems += check_sizes(folder, entries, data)
    problems += check_pairs(folder, entries, data)
    if "PictureArchive" in data:
        problems += check_archive(folder, entries["PictureArchive"], data["PictureArchive"])
    problems += check_programs(folder, entries, data)
    if problems:
        print(f"The payload folder {folder} is not a set the installer can carry "
              f"({len(problems)} problem{'s' if len(problems) > 1 else ''}):", file=sys.stderr)
        for problem in problems:
            print(f"  - {problem}", file=sys.stderr)
        return 1

    release, total = True, 0
    for ident, name in entries.items():
        size, crc = RELEASE.get(name, (None, None))
        actual = zlib.crc32(data[ident])
        total += len(data[ident])
        release = release and len(data[ident]) == size and actual == crc
        print(f"  {name:38} {len(data[ident]):>9} bytes  crc32 {actual:08x}")
        if ident == "PictureArchive":
            for line in describe_pictures(f"{folder}/{name}"):
                print(f"      {line}")
    print(f"  payload total {total} bytes; " +
          ("this is the release set" if release else "note: not the release set (sizes or CRC-32 differ)"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as e:  # a fault of this check itself: still one line, and the build stops
        sys.exit(f"check_payload.py could not check the payload folder: {type(e).__name__}: {e}")
