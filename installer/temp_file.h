// A new file written beside its target and moved over it in one step, or removed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/owners.h"
#include "base/win_error.h"
#include "installer/disk_door.h"
#include "installer/held_file.h"
#include "installer/open_folder.h"

namespace velmora {

// Owns a temporary file in the target's folder, open for writing without sharing. Commit()
// flushes it and moves it, still open, over the target, so no other file can take its place
// between the flush and the move; on every other way out (a failed step, an early return, the
// owner going away) the temporary file is deleted through its handle. Every failure names the
// target, since the temporary name means nothing to the user once it is gone. The folder must
// outlive the owner.
class TemporaryFile {
   public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile() { Discard(); }

    // Creates a new, empty file with a unique name (NewTemporaryName) in the folder, for the
    // target `name` there, with the given attributes.
    Status Create(const OpenFolder& folder, std::wstring_view name, DWORD attributes);

    HANDLE Handle() const { return file_.Get(); }

    // Writes every byte. A short write goes on with the rest; a write that makes no progress
    // fails, and so does one the system refuses (a full disk: ERROR_DISK_FULL).
    Status Write(std::span<const std::byte> bytes);

    // Flushes the file, moves it over the target (MoveOpenFileOver, replacing an existing file)
    // and closes it; afterwards the owner holds nothing. With `wait` a move that another
    // program's hold refuses (of the new file, which a scanner opens the moment it is written,
    // or of the target) is tried again by RetryWhileHeld, access denied included: the caller
    // gives a wait only for a target found writable. `attributesAfter`, when not 0, are set on
    // the file once it is in place.
    Status Commit(const HeldFileWait& wait = {}, OldTarget old = OldTarget::KeptAsIs,
                  DWORD attributesAfter = 0);
    // Commit() for a file whose flush has already returned (FlushPipeline flushed its Handle()).
    Status CommitFlushed(const HeldFileWait& wait = {}, OldTarget old = OldTarget::KeptAsIs,
                         DWORD attributesAfter = 0);

    // Deletes the temporary file now, through its handle; nothing happens when there is none.
    void Discard();

   private:
    UniqueFile file_;
    const OpenFolder* folder_ = nullptr;
    std::wstring name_;  // the temporary file's name in the folder; empty when none exists
    std::wstring target_;
};

// Temporary files are named "~velmora-" + 8 hex digits + ".tmp", a pattern no other program
// uses, so the leftovers of a run that was killed can be told from anybody else's files.
inline constexpr std::wstring_view kTemporaryNamePrefix = L"~velmora-";
inline constexpr size_t kTemporaryNameDigits = 8;
inline constexpr std::wstring_view kTemporaryNameSuffix = L".tmp";
inline constexpr size_t kTemporaryNameLength =
    kTemporaryNamePrefix.size() + kTemporaryNameDigits + kTemporaryNameSuffix.size();

// A new name of that pattern, different between processes and between calls.
std::wstring NewTemporaryName();

// True for a bare file name of that pattern (letters in any case).
bool IsTemporaryName(std::wstring_view name);

// Deletes the files of that pattern directly in the folder (not below it), whatever their
// attributes, through the door (a link of that name is not followed); every other file is left
// alone. Best effort: a file that cannot go stays, and its name is returned.
std::vector<std::wstring> RemoveTemporaryLeftovers(const OpenFolder& folder);

}  // namespace velmora
