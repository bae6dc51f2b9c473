#!/usr/bin/env python3
"""Checks a payload folder before it is built in: every input is there and g00.zip is a
readable ZIP. Prints each input's size and CRC-32, and whether the set is the release set."""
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


def main():
    folder = sys.argv[1]
    entries = dict(word.split("=", 1) for word in sys.argv[2:])
    release = True
    total = 0
    for name in entries.values():
        size, crc = RELEASE.get(name, (None, None))
        path = f"{folder}/{name}"
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            print(f"payload input missing or unreadable: {path} ({e.strerror})", file=sys.stderr)
            return 1
        actual = zlib.crc32(data)
        total += len(data)
        release = release and len(data) == size and actual == crc
        print(f"  {name:38} {len(data):>9} bytes  crc32 {actual:08x}")
    archive = f"{folder}/{entries['PictureArchive']}"
    try:
        with zipfile.ZipFile(archive) as z:
            bad = z.testzip()
            if bad is not None:
                raise zipfile.BadZipFile(f"entry {bad} is damaged")
    except (zipfile.BadZipFile, zlib.error, OSError, EOFError) as e:
        print(f"payload input is not a readable ZIP archive: {archive} ({e})", file=sys.stderr)
        return 1
    print(f"  payload total {total} bytes; " +
          ("this is the release set" if release else "note: not the release set (sizes or CRC-32 differ)"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
