// Scratch folders for the runs, and the plain file writes that the floors are made of.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace velmora::bench {

// How a floor writes one file, so an experiment can add one cost of the real writer at a time.
struct WriteStyle {
    bool viaTemporary = false;  // write "name.tmp" beside the target, then MoveFileExW over it
    bool flush = false;         // FlushFileBuffers before the close
    bool writeThrough = false;  // MOVEFILE_WRITE_THROUGH on the move
    size_t chunk = 0;           // 0: one WriteFile; otherwise pieces of this size
};

// Creates (CREATE_ALWAYS) and writes a whole file in the given style.
bool WriteWholeFile(const std::wstring& path, std::span<const std::byte> bytes, const WriteStyle& style = {});
using support::ReadWholeFile;
// Size of a file in bytes; -1 when it cannot be seen.
long long FileSize(const std::wstring& path);

// A folder below the Windows temporary folder that holds every run's files and is removed
// with them at the end.
class ScratchRoot {
   public:
    ScratchRoot();
    ~ScratchRoot();
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    bool Ready() const { return !path_.empty(); }
    const std::wstring& Path() const { return path_; }
    // A new empty folder "<stem>-<n>" inside the root; "" when it cannot be made.
    std::wstring NewFolder(const wchar_t* stem);

   private:
    std::wstring path_;
    int counter_ = 0;
};

// Deletes a folder with everything below it (read-only files included).
using support::RemoveTree;

}  // namespace velmora::bench
