// Writes a whole file so that the target is either its old self or the new bytes, never half.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#include "base/win_error.h"
#include "installer/held_file.h"

namespace velmora {

using ByteBlock = std::span<const std::byte>;

// Writes the blocks in order (empty blocks are skipped) into a temporary file in the target's
// folder, flushes it and moves it over the target in one step; the file then has normal
// attributes. The target's folder must exist: it is not created (ERROR_PATH_NOT_FOUND). An
// empty path is ERROR_INVALID_NAME; a read-only target or a folder at the path is refused
// (ERROR_ACCESS_DENIED) before anything is written; a target held open without sharing fails
// at the move, at once, or with `wait` once RetryWhileHeld has given up (TemporaryFile::Commit).
// Every failure names the target; the temporary file is removed and the old target is untouched.
// `replaced`, when given, says whether a file was at the path before (the journal tells an added
// file from a replaced one).
Status WriteFileBytes(const std::wstring& path, std::initializer_list<ByteBlock> blocks,
                      const HeldFileWait& wait = {}, bool* replaced = nullptr);

}  // namespace velmora
