"""The picture archive as the installer reads it: whether it puts exactly its pictures into g00.

The installer (installer/unpack.cpp) needs an archive that starts with its first entry, entries
stored (method 0) or deflated (method 8) without a password, names in ASCII or flagged as UTF-8,
and each picture straight in g00. Archives that real tools make differ in all of these, so the
archive is read here record by record (not through zipfile, which quietly reads data in front of
the archive, names in any code page and methods the installer lacks), and each fault becomes one
line: the entry, what is wrong, and what the translator can do about it.

    archive_problems(path) -> [text, ...]      what is wrong, each without the archive's name
    describe_pictures(path) -> [text, ...]     for the report: how many pictures, where their times come from
"""
import datetime
import struct
import zlib
from types import SimpleNamespace as Entry

PICTURE_EXTENSION = ".g00"

# The release archive's largest picture is 2025387 bytes, and its 21 pictures hold 6806488
# bytes. The bounds leave room for other and larger pictures (a 1280 x 720 picture of 32 bits
# is 3.5 MiB unpacked) but not for something that is no picture: an entry of 1 GiB of zeros
# packs into 1 MB and would fill the player's disk.
ENTRY_LIMIT = 16 << 20
TOTAL_LIMIT = 64 << 20
RELEASE_PICTURES = 21

METHODS = {1: "Shrink", 6: "Implode", 9: "Deflate64", 12: "BZip2", 14: "LZMA", 19: "LZ77", 93: "Zstandard",
           95: "XZ", 96: "JPEG", 97: "WavPack", 98: "PPMd", 99: "AES encryption"}
USE_DEFLATE = "use Deflate or Store (7-Zip: -mm=Deflate; Python: ZIP_DEFLATED; zip and bsdtar do by default)"
ZIP_AGAIN = "zip the pictures again"
# What a split archive (zip -s) starts with: the installer takes only a local header there.
SPLIT_MARKS = (b"PK\x07\x08", b"PK00")

# --- The installer's rules for a ZIP entry name (installer/zip_entry.cpp), on the name after
# every "/" became "\". tests/build/entry_name_rules.py holds both to one table of names.
DEVICES = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}
# Windows counts the superscript digits after COM and LPT too.
PORT_DIGITS = set("0123456789\u00b9\u00b2\u00b3")
REFUSED_CHARACTERS = set(':<>"|?*')


def is_device_name(part):
    stem = part.split(".", 1)[0].rstrip(" ").upper()
    if stem in DEVICES:
        return True
    return len(stem) == 4 and stem[:3] in ("COM", "LPT") and stem[3] in PORT_DIGITS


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


def same_file_key(name):
    """The name as Windows compares names: each letter upper-cased on its own (no "ß" -> "SS")."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


# --- Reading the archive.
class Damaged(Exception):
    """The archive's structure is not what its records say: the text says where."""


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def u64(data, at):
    return struct.unpack_from("<Q", data, at)[0]


def extra_blocks(extra):
    """{tag: body} of an extra field; a block that overruns the field ends it."""
    blocks, at = {}, 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        if at + 4 + size > len(extra):
            break
        blocks.setdefault(tag, extra[at + 4:at + 4 + size])
        at += 4 + size
    return blocks


# The installer's reader (minizip) looks for the end record, and for a Zip64 locator, only among
# the last 65535 bytes of the file, the last one found first; a locator counts only when it names
# disk 0 of 1 disk and a Zip64 end record where it says, and otherwise the plain end record is
# read. installer/archive_listing.cpp reads the archive the same way.
END_SEARCH = 0xFFFF
END_SIZE = 22


class Refused(Exception):
    """A fault of the whole archive, with the line that says it and its fix."""


def end_record_beyond_reach(data):
    """The line for an archive whose end record lies further from its end than the installer looks."""
    end = data.rfind(b"PK\x05\x06", 0, max(0, len(data) - END_SEARCH) + 3)
    if end <= 0 or end + END_SIZE > len(data):
        return None
    comment = struct.unpack_from("<H", data, end + 20)[0]
    after = len(data) - (end + END_SIZE + comment)
    if after > 0:
        return (f"has {after} bytes after the archive's end (something was appended to it): the installer looks "
                f"for the archive's end only in the last {END_SEARCH} bytes of the file; keep only the archive, its "
                f"first {end + END_SIZE + comment} bytes (head -c {end + END_SIZE + comment} g00.zip "
                f">g00-fixed.zip), or zip the pictures again")
    return (f"has an archive comment of {comment} bytes: the installer looks for the archive's end only in the "
            f"last {END_SEARCH} bytes of the file, so the comment may have at most {END_SEARCH - END_SIZE} bytes; "
            f"shorten it or take it out (zip -z g00.zip) and zip again")


def end_record(data):
    """(entry count, central directory size, its offset as recorded, where it really starts), as
    the installer's reader finds them."""
    window = max(0, len(data) - END_SEARCH)
    end = data.rfind(b"PK\x05\x06", window)
    # minizip counts a signature at the file's first byte as none.
    if end <= 0:
        beyond = end_record_beyond_reach(data)
        if beyond:
            raise Refused(beyond)
        raise Damaged("it has no end-of-central-directory record: it is no ZIP archive, or it was cut short")
    if end + END_SIZE > len(data):
        raise Damaged("its end-of-central-directory record is cut short")
    disk, first_disk, count, total, size, offset = struct.unpack_from("<HHHHII", data, end + 4)
    record_at = end
    locator = data.rfind(b"PK\x06\x07", window)
    if locator > 0:
        if locator + 20 > len(data):
            raise Damaged("its Zip64 end locator is cut short")
        locator_disk, zip64_at, disks = struct.unpack_from("<IQI", data, locator + 4)
        if locator_disk == 0 and disks == 1 and data[zip64_at:zip64_at + 4] == b"PK\x06\x06":
            if zip64_at + 56 > len(data):
                raise Damaged("its Zip64 end record is cut short")
            record_at = zip64_at
            disk, first_disk = u32(data, record_at + 16), u32(data, record_at + 20)
            count, total, size, offset = (u64(data, record_at + k) for k in (24, 32, 40, 48))
        elif 0xFFFF in (count, total) or 0xFFFFFFFF in (size, offset):
            # The plain end record leaves its fields to the Zip64 record the locator fails to name.
            raise Refused(f"has a Zip64 end locator that names disk {locator_disk} of {disks} disks (it must be "
                          f"disk 0 of 1) or no Zip64 end record where it says, so the installer cannot find the "
                          f"archive's central directory: zip the pictures again with zip, 7-Zip or bsdtar")
    if disk != 0 or first_disk != 0 or count != total:
        raise Damaged("it is one part of an archive split into several files: make it as one file")
    if record_at < offset + size:
        raise Damaged("its central directory is not where its end record says")
    return total, size, offset, record_at - size


def read_entries(data):
    """The entries of the central directory with their local headers, and how many bytes of
    something else lie in front of the archive."""
    total, size, offset, start = end_record(data)
    before = start - offset
    if before < 0:
        raise Damaged("its central directory is not where its end record says")
    entries, at = [], start
    for _ in range(total):
        if data[at:at + 4] != b"PK\x01\x02" or at + 46 > len(data):
            raise Damaged("its central directory is damaged")
        (_made_by, _needed, flags, method, dos_time, dos_date, crc, packed, size_, name_length, extra_length,
         comment_length, _disk, _internal, external, local) = struct.unpack_from("<HHHHHHIIIHHHHHII", data, at + 4)
        stored = data[at + 46:at + 46 + name_length]
        extra = data[at + 46 + name_length:at + 46 + name_length + extra_length]
        zip64 = extra_blocks(extra).get(0x0001, b"")
        k = 0
        if size_ == 0xFFFFFFFF and k + 8 <= len(zip64):
            size_, k = u64(zip64, k), k + 8
        if packed == 0xFFFFFFFF and k + 8 <= len(zip64):
            packed, k = u64(zip64, k), k + 8
        if local == 0xFFFFFFFF and k + 8 <= len(zip64):
            local, k = u64(zip64, k), k + 8
        at += 46 + name_length + extra_length + comment_length
        header = local + before
        if data[header:header + 4] != b"PK\x03\x04" or header + 30 > len(data):
            raise Damaged(f"the local header of entry {stored!r} is not where the central directory says")
        (_lneeded, lflags, lmethod, _ltime, _ldate, lcrc, lpacked, lsize, lname_length,
         lextra_length) = struct.unpack_from("<HHHHHIIIHH", data, header + 4)
        local_extra = data[header + 30 + lname_length:header + 30 + lname_length + lextra_length]
        entries.append(Entry(stored=stored, central_extra=extra, flags=flags, method=method,
                             dos=(dos_date, dos_time), crc=crc, packed=packed, size=size_, external=external,
                             local_name=data[header + 30:header + 30 + lname_length], local_flags=lflags,
                             local_method=lmethod, local_sizes=(lcrc, lpacked, lsize), local_extra=local_extra,
                             header=header, data_at=header + 30 + lname_length + lextra_length))
    return entries, before


def data_fault(data, entry):
    """Why the installer would stop at this entry's data (minizip's checks and its own), or None."""
    if entry.local_name != entry.stored or entry.local_method != entry.method:
        return "its local header disagrees with the central directory"
    # As minizip: without a data descriptor (flag bit 3) the local header's CRC-32 and sizes must
    # be the central directory's, but for sizes left to a Zip64 field.
    if not entry.local_flags & 0x08:
        lcrc, lpacked, lsize = entry.local_sizes
        if lcrc != entry.crc or (lpacked != 0xFFFFFFFF and lpacked != entry.packed) or \
                (lsize != 0xFFFFFFFF and lsize != entry.size):
            return "its local header disagrees with the central directory"
    packed = data[entry.data_at:entry.data_at + entry.packed]
    if len(packed) != entry.packed:
        return "its data is cut short"
    if entry.method == 0:
        out = packed
    else:
        inflater = zlib.decompressobj(-15)
        try:
            out = inflater.decompress(packed, entry.size + 1)
        except zlib.error as e:
            return f"its deflate data is broken ({e})"
        if not inflater.eof and len(out) <= entry.size:
            return "its deflate data ends early"
    if len(out) != entry.size:
        return f"it unpacks to {len(out)} bytes, not the {entry.size} its header says"
    if zlib.crc32(out) != entry.crc:
        return "its CRC-32 does not match"
    return None


def ut_times(entry):
    """The last-write times of the local header's "UT" blocks, in order: the installer takes the
    last one over the DOS time. Each is read as the installer reads it, a signed 32-bit count of
    seconds from 1970."""
    times, at, extra = [], 0, entry.local_extra
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        if at + 4 + size > len(extra):
            break
        if tag == 0x5455 and size >= 5 and extra[at + 4] & 1:
            times.append(struct.unpack_from("<i", extra, at + 5)[0])
        at += 4 + size
    return times


def ut_time(entry):
    times = ut_times(entry)
    return times[-1] if times else None


def is_dos_time(date, time):
    """A DOS date and time the installer can set: a day of the calendar, 00:00:00 to 23:59:58."""
    year, month, day = 1980 + (date >> 9), (date >> 5) & 15, date & 31
    try:
        datetime.date(year, month, day)
    except ValueError:
        return False
    return time >> 11 <= 23 and (time >> 5) & 63 <= 59 and time & 31 <= 29


def time_fault(entry):
    """Why the installer would not give the picture the time the report promises, or None."""
    times = ut_times(entry)
    if len(set(times)) > 1:
        return ("{have} several \"UT\" time fields that disagree, of which the installer takes the last",
                "zip the pictures again with one tool (zip or bsdtar)")
    if times and times[-1] < 0:
        return ("{have} \"UT\" times past 2038 (or before 1970), which the installer reads as before 1970",
                "give the pictures their real times (touch *.g00) and zip them again")
    if not times and not is_dos_time(*entry.dos):
        return ("{have} a DOS date or time that is no date (" + dos_text(*entry.dos) + ", with no \"UT\" field), "
                "so the installer would give {them} the moment of the install",
                "zip the pictures with a tool that writes their times (zip, 7-Zip, bsdtar; Go: set "
                "FileHeader.Modified)")
    return None


def dos_text(date, time):
    return (f"{1980 + (date >> 9):04d}-{(date >> 5) & 15:02d}-{date & 31:02d} "
            f"{time >> 11:02d}:{(time >> 5) & 63:02d}:{(time & 31) * 2:02d}")


# --- The rules.
def shown_name(entry):
    """The entry's name as the translator knows it: the UTF-8 name of an Info-ZIP "up" field, or
    the stored bytes read as UTF-8 or GBK, whichever gives more Chinese characters (a short GBK
    name can be valid UTF-8 too: "图片" in GBK reads as "ͼƬ")."""
    up = extra_blocks(entry.central_extra).get(0x7075, b"")
    if len(up) > 5 and up[0] == 1 and struct.unpack_from("<I", up, 1)[0] == zlib.crc32(entry.stored):
        try:
            return up[5:].decode("utf-8")
        except UnicodeDecodeError:
            pass
    readings = []
    for encoding in ("utf-8", "gbk"):
        try:
            readings.append(entry.stored.decode(encoding))
        except UnicodeDecodeError:
            pass
    if not readings:
        return entry.stored.decode("cp437")
    return max(readings, key=lambda text: sum("\u4e00" <= c <= "\u9fff" for c in text))


def listed(names):
    """"a", "b" and 3 more: at most three names of a group of entries."""
    quoted = [f'"{n}"' for n in names[:3]]
    if len(names) > 3:
        return ", ".join(quoted) + f" and {len(names) - 3} more"
    return quoted[0] if len(quoted) == 1 else ", ".join(quoted[:-1]) + " and " + quoted[-1]


def entries_phrase(names):
    return f"entry {listed(names)}" if len(names) == 1 else f"the {len(names)} entries {listed(names)}"


def archive_problems(path):
    """What keeps the installer from putting exactly the archive's pictures into g00: texts
    without the archive's name, in the archive's order, entries of one fault together."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        entries, before = read_entries(data)
    except OSError as e:
        return [f"cannot be read ({e.strerror})"]
    except Refused as e:
        return [str(e)]
    except (Damaged, struct.error) as e:
        return [f"is not a readable ZIP archive ({e if isinstance(e, Damaged) else 'its records are cut short'}): "
                f"{ZIP_AGAIN}"]
    if not entries:
        return ["holds no entries: it must hold the pictures for g00"]
    problems = []
    # A self-extractor's offsets may count from the start of the file (zip -A): what lies in front
    # is then told by where the first entry starts.
    front = min(e.header for e in entries)
    if data[:4] in SPLIT_MARKS:
        problems.append("is marked as a split archive (zip -s) though it is all in one file: the installer reads "
                        "only a plain archive; zip the pictures again without -s")
    elif front > 0 or data[:4] != b"PK\x03\x04":
        problems.append(f"has {front} bytes of something else in front of the archive (a self-extracting "
                        "program?): the installer reads an archive only from its first byte; make a plain .zip "
                        "of the pictures")
    groups = {}  # (fault, fix) -> names, for faults that come for whole sets of entries at once

    def group(fault, fix, name):
        groups.setdefault((fault, fix), []).append(name)

    pictures, total, seen = 0, 0, {}
    for entry in entries:
        utf8 = bool(entry.flags & 0x800)
        name = decode_entry_name(entry.stored, utf8).replace("/", "\\")
        shown = name.replace("\\", "/")
        if not utf8 and any(b >= 0x80 for b in entry.stored):
            problems.append(f'entry "{shown_name(entry)}" has a name that is neither ASCII nor marked as UTF-8 '
                            f'(from a Chinese Windows it is GBK): the installer would read it in code page 437 as '
                            f'"{shown}"; give the picture a name in ASCII letters, or zip with a tool that writes '
                            f'UTF-8 names (7-Zip: -mcu=on)')
            continue
        if utf8 and not name:
            problems.append(f'entry "{shown_name(entry)}" is marked as UTF-8 but its name is not UTF-8: '
                            'give the picture a name in ASCII letters and zip it again')
            continue
        if shown.startswith("./"):
            group("{be} named with \"./\" in front, which the installer refuses",
                  "zip from inside the pictures' folder without ./: `zip g00.zip *.g00`", shown)
            continue
        if not is_safe_entry_name(name):
            problems.append(f"entry \"{shown or repr(entry.stored)}\" is not a safe name inside g00 (the installer "
                            "refuses it): take it out of the archive")
            continue
        top = shown.split("/", 1)[0]
        if "\\" in name or is_folder_entry(name, entry.external):
            folder = is_folder_entry(name, entry.external)
            inside = folder and any(other.stored != entry.stored and other.stored.startswith(
                entry.stored.rstrip(b"/") + b"/") for other in entries)
            if top == "__MACOSX":
                group("{be} macOS's Finder data, not pictures (the installer would write "
                      "{them} into g00\\__MACOSX\\)", "leave them out (zip -d g00.zip \"__MACOSX/*\")", shown)
            elif top == "META-INF":
                group("{be} the manifest that jar writes (META-INF/), not pictures",
                      "zip the pictures with zip, not jar (or leave the manifest out: jar cfM)", shown)
            elif folder and not name.endswith("\\"):
                group("{be} marked as a folder by {their} attributes, not a file: the installer would make "
                      "{them} a folder in g00", "zip the pictures again", shown)
            elif folder and not inside:
                group("{lone_folders}", "take {them} out (zip -d g00.zip \"{first}\")", shown)
            elif top.lower() == "g00":
                group(f"{{be}} in the folder \"{top}/\": the installer would put {{them}} into g00\\{top}\\",
                      "zip the pictures themselves, not the folder g00", shown)
            else:
                group(f"{{be}} in the folder \"{top}/\": the installer would put {{them}} into g00\\{top}\\, where the "
                      "game does not look", "put the pictures at the top of the archive (zip them from inside "
                      "their folder)", shown)
            continue
        if (entry.external >> 16) & 0o170000 == 0o120000:
            group("{be} symbolic links: the installer would write the paths they point to, not pictures",
                  "zip the pictures themselves, not links to them (zip without -y; bsdtar -L)", shown)
            continue
        if shown.startswith("._"):
            group("{be} macOS's Finder data, not pictures",
                  "take them out (zip -d g00.zip \"._*\")", shown)
            continue
        if entry.flags & 0x01 or entry.method == 99:
            group("{be} encrypted, so the installer cannot unpack {them}", "remove the password (zip them again without "
                  "-e, -P or 7-Zip's -p)", shown)
            continue
        if entry.method not in (0, 8):
            method = METHODS.get(entry.method, "an unknown method")
            group(f"{{be}} compressed with {method} (method {entry.method}), which the installer cannot unpack",
                  USE_DEFLATE, shown)
            continue
        if not name.lower().endswith(PICTURE_EXTENSION):
            problems.append(f"entry \"{shown}\" is not a picture ({PICTURE_EXTENSION} file) for g00: take it out of "
                            "the archive")
            continue
        key = same_file_key(name)
        if key in seen:
            other = seen[key]
            problems.append(f'entry "{shown}" is in the archive twice: keep one copy and zip it again' if other == shown
                            else f'entry "{shown}" differs from "{other}" only in letter case: Windows keeps one '
                                 f'file for both, so one would replace the other; keep one of them')
            continue
        seen[key] = shown
        if entry.size > ENTRY_LIMIT:
            problems.append(f"entry \"{shown}\" unpacks to {entry.size} bytes, more than the {ENTRY_LIMIT} bytes "
                            f"(16 MiB) one picture may have: it is no picture of the game; take it out of the "
                            "archive")
            continue
        fault = data_fault(data, entry)
        if fault:
            problems.append(f"entry \"{shown}\" is damaged ({fault}): {ZIP_AGAIN}")
            continue
        fault = time_fault(entry)
        if fault:
            group(*fault, shown)
            continue
        pictures += 1
        total += entry.size
    for (fault, fix), names in groups.items():
        one = len(names) == 1
        words = {"be": "is" if one else "are", "have": "has" if one else "have", "them": "it" if one else "them", "their": "its" if one else "their",
                 "first": names[0],
                 "lone_folders": "is a folder entry with nothing in it: the installer would make the empty folder "
                                 f"g00\\{names[0].rstrip('/')}\\" if one else
                                 "are folder entries with nothing in them: the installer would make empty folders "
                                 "in g00"}
        problems.append(f"{entries_phrase(names)} {fault.format(**words)}: {fix.format(**words)}")
    if total > TOTAL_LIMIT:
        problems.append(f"its pictures unpack to {total} bytes in all, more than the {TOTAL_LIMIT} bytes (64 MiB) "
                        "the installer's pictures may have: take out what is no picture of the game")
    if not pictures and not problems:
        problems.append("holds no pictures for g00")
    return problems


def describe_pictures(path):
    """Report lines for an archive that has no problems: the pictures and where their times come from."""
    with open(path, "rb") as f:
        data = f.read()
    entries = read_entries(data)[0]
    count = len(entries)
    lines = [f"{count} picture{'s' if count != 1 else ''} for g00, {sum(e.size for e in entries)} bytes unpacked"
             + ("" if count == RELEASE_PICTURES else f" (the release archive holds {RELEASE_PICTURES})")]
    with_ut = [e for e in entries if ut_time(e) is not None]
    dos_only = [e for e in entries if ut_time(e) is None]
    if with_ut:
        lines.append(f"times of {'all' if not dos_only else len(with_ut)} pictures: from their \"UT\" fields, "
                     "times in UTC: the player's g00 shows the moment each was saved, in the player's time zone")
    if dos_only:
        e = dos_only[0]
        stamp = dos_text(*e.dos)
        later = (datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S") +
                 datetime.timedelta(hours=8)).strftime("%Y-%m-%d %H:%M:%S")
        lines.append(f"times of {'all' if not with_ut else len(dos_only)} pictures: DOS times only (no \"UT\" field), "
                     "which carry no time zone: the installer takes them as UTC, so the player's g00 shows them "
                     f"moved by the player's offset from UTC (\"{shown_name(e)}\", {stamp} in the archive, shows "
                     f"{later} on a machine at UTC+8); zip and bsdtar write \"UT\" fields")
    return lines
