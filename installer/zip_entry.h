// The rules for one ZIP entry, shared by the listing that plans a run and the unpacker that
// writes it: its name, whether it is a folder, its attributes and its times.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// An entry name (after "/" became "\") that stays inside the target folder and names a plain
// file there: not empty, not absolute ("\x", "\\server\x"), no ":" at all (drive letters as in
// "C:\x" and "C:x", and NTFS streams as in "a:b"), no empty part ("a\\b" is refused: archivers
// do not write it and Windows would quietly merge it), no part "." or ".." and none ending in
// "." or " " (Windows strips those, so ".. " would become ".."), no control or wildcard
// characters and no device name (CON, NUL, COM0 to COM9, COM¹ to COM³, the same for LPT,
// CONIN$, CONOUT$, ...). One trailing "\" is allowed: it marks a
// directory entry.
bool IsSafeEntryName(std::wstring_view name);

// The stored name as text: UTF-8 when flag bit 11 is set, code page 437 otherwise; "" when
// the bytes are not valid UTF-8 (IsSafeEntryName then refuses the entry).
std::wstring DecodeEntryName(std::string_view storedName, bool utf8Flag);

// The name the entry is written under: decoded by its general-purpose flags (bit 11 for
// UTF-8), with every "/" turned into "\".
std::wstring EntryName(std::string_view storedName, uint32_t generalPurposeFlags);

// A folder entry, not a file: the DOS directory attribute (0x10), the Unix directory bit of a
// mode in the upper 16 bits (S_IFDIR, 0x40000000: archivers on Unix often set nothing else), or a
// name that ends in "\".
bool IsFolderEntry(std::wstring_view name, uint32_t externalAttributes);

// Windows attributes for a file while it is being written, from the ZIP external attributes:
// archive, hidden, system and read-only from the DOS byte; read-only also when the Unix
// owner-write bit (bit 23) is clear, but only for entries made on Unix (high byte of
// versionMadeBy 3): for MS-DOS-made entries the upper 16 bits are not a Unix mode.
// FILE_ATTRIBUTE_NORMAL when nothing applies.
DWORD EntryAttributes(uint32_t externalAttributes, uint16_t versionMadeBy, bool isDirectory);

// The entry's DOS date (high 16 bits) and time (low 16 bits) taken as UTC, with no time-zone
// adjustment; {0, 0} for a date or time that does not exist (month 13, February 30, 24:00).
FILETIME DosDateTimeToUtcFileTime(uint32_t dosDateTime);

// Seconds since 1970-01-01 UTC (as an extended-timestamp block stores them) as a file time.
FILETIME UnixSecondsToFileTime(int64_t seconds);

}  // namespace velmora
