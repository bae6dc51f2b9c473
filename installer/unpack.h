// Unpacks a ZIP archive file into a folder (minizip on zlib), checked entry by entry.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/win_error.h"

namespace velmora {

enum class UnpackCode : int { Done = 1, Failed = 0, NoArchive = -1 };

struct UnpackResult {
    UnpackCode code = UnpackCode::Failed;
    WinFailure failure;   // for Failed and NoArchive: the file concerned and the reason
    int entriesDone = 0;  // entries written (files and folders), in the archive's order
};

// Share of entries done, 0..100; called after each entry and once more at the end.
using UnpackProgress = std::function<void(int percent)>;

// Writes every entry below targetDirectory, creating it (and folders above it) when missing.
// Each file is written to a temporary name, its length and CRC-32 checked, and then moved over
// any old file of that name (whatever its attributes), so a damaged entry leaves the old file in
// place; every file written ends with normal attributes. A file entry's missing folders inside
// the target are created. An entry name that IsSafeEntryName refuses stops the unpack before
// that entry (ERROR_INVALID_NAME). Failures of the archive's data (ERROR_CRC, ERROR_INVALID_DATA,
// ERROR_READ_FAULT) name the entry; failures of the disk name the file or folder on it. An entry
// whose query fails (its local header disagrees with the central directory, or its method is
// neither stored nor deflate) ends the unpack as Done, with the entries before it written.
// NoArchive: an argument is empty, or nothing is at archivePath.
UnpackResult UnpackArchive(const std::wstring& archivePath, const std::wstring& targetDirectory,
                           const UnpackProgress& progress = {});

// --- pure rules, exposed for tests ---

// An entry name (after "/" became "\") that stays inside the target folder and names a plain
// file there: not empty, not absolute ("\x", "\\server\x"), no ":" at all (drive letters as in
// "C:\x" and "C:x", and NTFS streams as in "a:b"), no empty part ("a\\b" is refused: archivers
// do not write it and Windows would quietly merge it), no part "." or ".." and none ending in
// "." or " " (Windows strips those, so ".. " would become ".."), no control or wildcard
// characters and no device name (CON, NUL, COM1, ...). One trailing "\" is allowed: it marks a
// directory entry.
bool IsSafeEntryName(std::wstring_view name);

// The entry's DOS date (high 16 bits) and time (low 16 bits) taken as UTC, with no time-zone
// adjustment; {0, 0} for a date or time that does not exist (month 13, February 30, 24:00).
FILETIME DosDateTimeToUtcFileTime(uint32_t dosDateTime);

// Windows attributes for a file while it is being written, from the ZIP external attributes:
// archive, hidden, system and read-only from the DOS byte; read-only also when the Unix
// owner-write bit (bit 23) is clear, but only for entries made on Unix (high byte of
// versionMadeBy 3): for MS-DOS-made entries the upper 16 bits are not a Unix mode.
// FILE_ATTRIBUTE_NORMAL when nothing applies.
DWORD EntryAttributes(uint32_t externalAttributes, uint16_t versionMadeBy, bool isDirectory);

// The stored name as text: UTF-8 when flag bit 11 is set, code page 437 otherwise; "" when
// the bytes are not valid UTF-8 (IsSafeEntryName then refuses the entry).
std::wstring DecodeEntryName(std::string_view storedName, bool utf8Flag);

}  // namespace velmora
