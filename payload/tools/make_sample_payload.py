#!/usr/bin/env python3
"""Writes a deterministic stand-in for the translators' payload folder.

The picture archive has the same 21 entries, sizes, dates, flags and central-directory
layout as the release archive; only the picture bytes are synthetic. The two scene
archives share their 92-byte header and first 19330 bytes, and the configurations start
with the words 0,0 and 0,1, as the real files do.
"""
import hashlib
import os
import struct
import sys
import zlib

PICTURES = [  # name, uncompressed size, DOS date and time
    ("CG_MY09_EX.g00", 2025387, (2017, 10, 13, 12, 11, 22)),
    ("CG_MY19_mess.g00", 1860586, (2017, 10, 13, 11, 48, 30)),
    ("_CONFIG_reset.g00", 10801, (2017, 9, 18, 22, 47, 32)),
    ("_CONFIG_sound_base.g00", 499853, (2017, 9, 18, 22, 47, 24)),
    ("_config_sys_base.g00", 492965, (2017, 9, 18, 22, 47, 8)),
    ("_CONFIG_SYS_window.g00", 10491, (2017, 9, 18, 22, 46, 52)),
    ("_cw_exit.g00", 45676, (2017, 9, 18, 22, 46, 50)),
    ("_cw_load.g00", 45636, (2017, 9, 18, 22, 46, 48)),
    ("_cw_save.g00", 45601, (2017, 9, 18, 22, 46, 46)),
    ("_cw_select.g00", 45667, (2017, 9, 18, 22, 46, 42)),
    ("_cw_title.g00", 91283, (2017, 9, 18, 22, 46, 38)),
    ("_gal_btn_cg.g00", 15189, (2017, 9, 18, 22, 46, 34)),
    ("_gal_btn_mus.g00", 15745, (2017, 9, 18, 22, 46, 32)),
    ("_gal_btn_scn.g00", 15656, (2017, 9, 18, 22, 46, 30)),
    ("_gal_btn_stop.g00", 10149, (2017, 9, 18, 22, 46, 28)),
    ("_mm_00title.g00", 87060, (2017, 9, 18, 22, 46, 24)),
    ("_MM_BASE.g00", 1266155, (2017, 9, 19, 22, 53, 56)),
    ("_staff_logo.g00", 57858, (2017, 9, 18, 22, 46, 20)),
    ("_sys_btn_sound.g00", 14669, (2017, 9, 18, 22, 46, 16)),
    ("_sys_btn_system.g00", 15314, (2017, 9, 18, 22, 46, 12)),
    ("_mire_eyecatch.g00", 134747, (2017, 9, 19, 22, 52, 48)),
]

SCENE_HEADER = [92, 92, 319, 2644, 319, 5196, 319, 11844, 126, 12852, 126, 13860, 126,
                17746, 53, 18170, 53, 19330, 53, 19754, 53, 1, 358]
SHARED_SCENE_PREFIX = 19330


def synthetic(seed: str, size: int, noise: int = 8) -> bytes:
    """Deterministic bytes that compress roughly like pictures: noise between runs."""
    out = bytearray()
    i = 0
    while len(out) < size:
        digest = hashlib.sha256(f"{seed}/{i}".encode()).digest()
        out += digest[:noise] + bytes([digest[noise]]) * (32 - noise)
        i += 1
    return bytes(out[:size])


def dos_time(y, mo, d, h, mi, s):
    return (h << 11) | (mi << 5) | (s // 2), ((y - 1980) << 9) | (mo << 5) | d


def filetime(y, mo, d, h, mi, s):
    import datetime
    delta = datetime.datetime(y, mo, d, h, mi, s) - datetime.datetime(1601, 1, 1)
    return (delta.days * 86400 + delta.seconds) * 10_000_000


def make_archive(pictures, scale=1) -> bytes:
    local, central = bytearray(), bytearray()
    for name, size, when in pictures:
        data = synthetic(name, size * scale)
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        t, d = dos_time(*when)
        raw = name.encode("ascii")
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0x0800, 8, t, d, crc, len(packed), len(data),
                             len(raw), 0) + raw + packed
        ft = filetime(*when)
        ntfs = struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 0x0001, 24, ft, ft, ft)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x003F, 20, 0x0800, 8, t, d, crc, len(packed),
                               len(data), len(raw), len(ntfs), 0, 0, 0, 0x20, offset) + raw + ntfs
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(pictures), len(pictures), len(central), len(local), 0)
    return bytes(local + central + end)


def make_scene(kind: str, size: int) -> bytes:
    header = struct.pack("<23I", *SCENE_HEADER)
    shared = bytearray(header)
    names = "".join(f"scene_{n:03d}" for n in range(400)).encode("utf-16-le")
    while len(shared) < SHARED_SCENE_PREFIX:
        shared += names
    shared = bytes(shared[:SHARED_SCENE_PREFIX])
    return shared + synthetic("scene-" + kind, size - SHARED_SCENE_PREFIX, noise=20)


def make_config(second_word: int, size: int) -> bytes:
    return struct.pack("<II", 0, second_word) + synthetic(f"config-{second_word}", size - 8, noise=24)


def stand_in_pe(name: str, size: int, dll: bool) -> bytes:
    """The headers of a 32-bit Windows GUI program (or DLL) without sections, then filler: enough
    for the payload check, which looks at the kind of program and no further."""
    dos = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40)
    characteristics = 0x0102 | (0x2000 if dll else 0)  # executable, 32-bit machine, DLL
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x014C, 0, 0, 0, 0, 0xE0, characteristics)
    optional = bytearray(0xE0)
    struct.pack_into("<H", optional, 0, 0x10B)  # PE32
    struct.pack_into("<H", optional, 68, 2)  # Windows GUI
    struct.pack_into("<I", optional, 92, 16)  # data directories
    headers = dos + coff + bytes(optional)
    return headers + synthetic(name, size - len(headers), noise=16)


def parse_entries(words):
    """ID=NAME words, as the build's list of payload inputs gives them, as {id: name}."""
    entries = dict(word.split("=", 1) for word in words)
    if len(entries) != len(words) or any(not n for n in entries.values()):
        sys.exit(f"expected ID=NAME words, got {words}")
    return entries


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_sample_payload.py OUTPUT_FOLDER [--scale N] ID=NAME...")
    out, words = sys.argv[1], sys.argv[2:]
    scale = 1
    if words[0] == "--scale":
        scale, words = int(words[1]), words[2:]
    makers = {
        "PictureArchive": lambda: make_archive(PICTURES, scale),
        "TranslatedExecutable": lambda: stand_in_pe("launcher", 4096, dll=False),
        "TranslatedScene": lambda: make_scene("translated", 1752246),
        "SupportLibrary": lambda: stand_in_pe("support", 8192, dll=True),
        "TranslatedConfig": lambda: make_config(0, 15755),
        "SupportSettings": lambda: b"P",
        "StockScene": lambda: make_scene("stock", 1587443),
        "StockConfig": lambda: make_config(1, 10199),
    }
    entries = parse_entries(words)
    unknown = sorted(set(entries) - set(makers))
    if unknown:
        sys.exit(f"make_sample_payload.py: no sample for the inputs {unknown}")
    files = {name: makers[ident]() for ident, name in entries.items()}
    for rel, data in files.items():
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    continue  # unchanged: keep the time stamp so nothing rebuilds
        except OSError:
            pass
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
