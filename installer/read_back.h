// Reads written files back, a few at a time, for the check after writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/win_error.h"

namespace velmora {

// A file as it was read back from start to end.
struct FileSum {
    uint64_t size = 0;
    uint32_t crc32 = 0;
};

// How many files the check reads at the same time: the caller's thread and one worker. Under
// Wine the opens and closes are calls into the server that take their turn there, while the copy
// out of the cache and the CRC-32 run side by side: two readers took an installed game's files in
// two thirds of the time of one, three or four no less than two, and each further thread adds
// about 1 MB to the install's memory while it runs.
inline constexpr int kReadBackReaders = 2;

// Reads each file once from start to end and sums it with CRC-32, or tells why it could not be
// opened or read to its end (a read that fails, ERROR_LOCK_VIOLATION of a locked range among
// them, is no short file: its code is kept; a file that is not there is the cause NotFound). Up to `readers`
// files are read at the same time (the caller's thread and workers, each with its own buffer); the readings
// come back in the order of `paths`, whatever order the files were read in.
std::vector<Result<FileSum>> ReadBackFiles(const std::vector<std::wstring>& paths,
                                           int readers = kReadBackReaders);

}  // namespace velmora
