// Unpacks a ZIP archive file into a folder (minizip on zlib), checked entry by entry.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/win_error.h"
#include "installer/held_file.h"

namespace velmora {

enum class UnpackCode : int { Done = 1, Failed = 0, NoArchive = -1 };

struct UnpackResult {
    UnpackCode code = UnpackCode::Failed;
    // For Failed and NoArchive: the file or entry concerned and the reason. An entry whose record
    // in the central directory cannot be read has no name: the path is empty.
    WinFailure failure;
    // Entries in place (files and folders), in the archive's order; when the unpack stopped at an
    // entry, that entry's index.
    int entriesDone = 0;
};

// Share of entries done, 0..100; called after each entry and once more at the end.
using UnpackProgress = std::function<void(int percent)>;

// Writes every entry below targetDirectory, creating it (and folders above it) when missing.
// Each file is written to a temporary name, its length and CRC-32 checked, and then moved over
// any old file of that name (whatever its attributes), so a damaged entry leaves the old file in
// place; every file written ends with normal attributes. A file entry's missing folders inside
// the target are created; a folder entry (IsFolderEntry) is made as a folder. An entry name
// that IsSafeEntryName refuses stops the unpack before that entry (ERROR_INVALID_NAME); both
// rules are in zip_entry.h, shared with the listing that plans the run. Failures of the
// archive's data (ERROR_CRC, ERROR_INVALID_DATA, ERROR_READ_FAULT) name the entry; failures of
// the disk name the file or folder on it. A damaged entry (its record unreadable, its local
// header disagreeing with its record, or its method neither stored nor deflate) stops the unpack
// there with ERROR_INVALID_DATA. Whatever stops it, the entries before are in place.
// NoArchive: an argument is empty, or nothing is at archivePath. With `whileHeld` the opening of
// the archive and each picture's move that another program's hold refuses are tried again
// (RetryWhileHeld); the waits are spent through it on the caller's thread, also while the flush
// worker is the one waiting (FlushPipeline).
UnpackResult UnpackArchive(const std::wstring& archivePath, const std::wstring& targetDirectory,
                           const UnpackProgress& progress = {}, const HeldFileWait& whileHeld = {});

}  // namespace velmora
