// Writes a whole file so that the target is either its old self or the new bytes, never half.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#include "base/win_error.h"
#include "installer/held_file.h"
#include "installer/open_folder.h"

namespace velmora {

using ByteBlock = std::span<const std::byte>;

// Writes the blocks in order (empty blocks are skipped) into a temporary file in the folder,
// flushes it and moves it, still open, over `name` there in one step; the file then has normal
// attributes. An empty name is ERROR_INVALID_NAME; a read-only target or a folder at the name is
// refused (ERROR_ACCESS_DENIED) before anything is written; a link at the name is replaced as a
// name, what it leads to untouched; a target held open without sharing fails
// at the move, at once, or with `wait` once RetryWhileHeld has given up (TemporaryFile::Commit).
// Every failure names the target; the temporary file is removed and the old target is untouched.
// The value says whether a file was at the path before (the journal tells an added file from a
// replaced one).
Result<bool> WriteFileBytes(const OpenFolder& folder, std::wstring_view name,
                            std::initializer_list<ByteBlock> blocks, const HeldFileWait& wait = {});

}  // namespace velmora
