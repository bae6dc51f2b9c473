// Unpacks a ZIP archive held in memory into a folder (minizip on zlib), checked entry by entry.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "base/win_error.h"
#include "installer/held_file.h"
#include "installer/open_folder.h"

namespace velmora {

// Share of entries done, 0..100; called once after each entry in place (files and folders, in the
// archive's order) and once more at the end when all are: a stop at an entry reports one call for
// each entry before it.
using UnpackProgress = std::function<void(int percent)>;

// Writes every entry of the archive in memory into the folder `target`. The archive is listed
// first (ListArchive) and minizip's walk must meet exactly the listed entries, with their names,
// sizes, CRC-32s and methods, in order: anything else is damage (ERROR_INVALID_DATA). Each file
// is written to a temporary name in its folder, its length and CRC-32 checked, and then moved,
// still open, over any old file of that name (clearing read-only, hidden and system first, only
// on a file with that one name), so a damaged entry leaves the old file in place; every file
// written ends with normal attributes. A file entry's missing folders inside the target are
// created, and a folder entry (IsFolderEntry) is made as a folder; each folder is entered through
// OpenFolder::OpenChild, so a link there stops the unpack (cause Link). An entry name that
// IsSafeEntryName refuses stops the unpack before that entry (ERROR_INVALID_NAME); both rules are
// in zip_entry.h, shared with the listing that plans the run. A fault of an entry's data or
// headers is the cause Damaged (ERROR_CRC, ERROR_INVALID_DATA) and names the entry, one whose
// record cannot be read by its name in the listing; the archive as a whole that is no ZIP
// archive is named `archiveName`; failures of the disk name the file or folder on it. Whatever stops it, the
// entries before are in place. With `whileHeld` each picture's move that another program's hold
// refuses is tried again (RetryWhileHeld); the waits are spent through it on the caller's thread,
// also while the flush worker is the one waiting (FlushPipeline).
Status UnpackArchive(std::span<const std::byte> archive, const std::wstring& archiveName,
                     const OpenFolder& target, const UnpackProgress& progress = {},
                     const HeldFileWait& whileHeld = {});

}  // namespace velmora
