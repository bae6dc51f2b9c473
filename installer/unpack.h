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
    WinFailure failure;  // for Failed and NoArchive: the file concerned and the reason
};

// Share of entries done, 0..100; called after each entry and once more at the end.
using UnpackProgress = std::function<void(int percent)>;

// Writes every entry below targetDirectory, creating it (and folders above it) when missing.
// Each file is written to a temporary name, its CRC-32 checked, and then moved over any old
// file of that name, so a damaged entry leaves the old file in place. Entry names that are
// absolute, carry a drive letter or a ".." part are refused.
UnpackResult UnpackArchive(const std::wstring& archivePath, const std::wstring& targetDirectory,
                           const UnpackProgress& progress = {});

// --- pure rules, exposed for tests ---

// An entry name (after "/" became "\") that stays inside the target folder.
bool IsSafeEntryName(std::wstring_view name);

// The entry's DOS date and time taken as UTC (no time-zone adjustment).
FILETIME DosDateTimeToUtcFileTime(uint32_t dosDateTime);

// Windows attributes for a file while it is being written, from the ZIP external attributes.
DWORD EntryAttributes(uint32_t externalAttributes, bool isDirectory);

// The stored name as text: UTF-8 when flag bit 11 is set, code page 437 otherwise.
std::wstring DecodeEntryName(std::string_view storedName, bool utf8Flag);

}  // namespace velmora
