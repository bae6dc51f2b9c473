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
import zipfile
import zlib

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
PICTURE_EXTENSION = ".g00"


# --- The installer's rules for a ZIP entry name (installer/zip_entry.cpp), on the name after
# every "/" became "\". tests/build/entry_name_rules.py holds both to one table of names.
DEVICES = {"CON", "PRN", "AUX", "NUL"}
REFUSED_CHARACTERS = set(':<>"|?*')


def is_device_name(part):
    stem = part.split(".", 1)[0].rstrip(" ").upper()
    if stem in DEVICES:
        return True
    return len(stem) == 4 and stem[:3] in ("COM", "LPT") and "1" <= stem[3] <= "9"


def is_safe_part(part):
    # A trailing dot or space also covers "." and "..": Windows strips both from a name.
    return part != "" and part[-1] not in ". " and not is_device_name(part)


def is_safe_entry_name(name):
    """A name that stays inside the target folder; one trailing "\\" marks a folder entry."""
    if name.endswith("\\"):
        name = name[:-1]
    if name == "" or name.startswith("\\"):
        return False
    if any(ord(c) < 0x20 or c in REFUSED_CHARACTERS for c in name):
        return False
    return all(is_safe_part(part) for part in name.split("\\"))


def is_folder_entry(name, external_attributes):
    """The DOS directory attribute, the Unix S_IFDIR bit in the upper 16 bits, or a trailing "\\"."""
    return bool(external_attributes & (0x10 | 0x40000000)) or name.endswith("\\")


def decode_entry_name(stored, utf8_flag):
    """UTF-8 when flag bit 11 is set, code page 437 otherwise; "" when not valid UTF-8."""
    try:
        return stored.decode("utf-8" if utf8_flag else "cp437")
    except UnicodeDecodeError:
        return ""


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
    count = "is" if len(missing) == 1 else "are"
    stock = sorted({os.path.dirname(entries[s]) for _, s in PAIRS if s in entries})
    translated = sorted({os.path.dirname(n) for n in entries.values()} - set(stock))
    hint = (f"    ({' and '.join(f'{t}/' for t in translated)} holds the translation's files, "
            f"{' and '.join(f'{s}/' for s in stock)} the game's own copies of the files it replaces)")
    return [f"{len(missing)} of the {len(entries)} inputs {count} not where they belong; each goes here:\n" +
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


def archive_problems(archive):
    """What is wrong with the picture archive, as texts without its name."""
    try:
        with zipfile.ZipFile(archive) as z:
            members = z.infolist()
            bad = z.testzip()
            if bad is not None:
                return [f"entry {bad} is damaged (its CRC-32 does not match)"]
    except (zipfile.BadZipFile, zlib.error, OSError, EOFError, UnicodeDecodeError, NotImplementedError) as e:
        return [f"is not a readable ZIP archive ({e})"]
    problems, pictures = [], 0
    for member in members:
        stored = member.orig_filename.encode("utf-8" if member.flag_bits & 0x800 else "cp437")
        name = decode_entry_name(stored, bool(member.flag_bits & 0x800)).replace("/", "\\")
        shown = name.replace("\\", "/") or repr(stored)
        if not is_safe_entry_name(name):
            problems.append(f"entry \"{shown}\" is not a safe name inside g00 (the installer refuses it)")
        elif is_folder_entry(name, member.external_attr):
            continue
        elif not name.lower().endswith(PICTURE_EXTENSION):
            problems.append(f"entry \"{shown}\" is not a picture ({PICTURE_EXTENSION} file) for g00")
        else:
            pictures += 1
    if not members:
        problems.append("holds no entries: it must hold the pictures for g00")
    elif not pictures and not problems:
        problems.append("holds no pictures for g00")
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
    print(f"  payload total {total} bytes; " +
          ("this is the release set" if release else "note: not the release set (sizes or CRC-32 differ)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
