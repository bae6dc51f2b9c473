// Reads written files back, a few at a time, for the check after writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/win_error.h"

namespace velmora {

// A file as it was read back: its size and CRC-32, or the reason it could not be opened.
struct FileReading {
    Status opened = Status::Ok();
    uint64_t size = 0;
    uint32_t crc32 = 0;
};

// Reads each file once from start to end and sums it with CRC-32. Up to three files are read at
// the same time (the caller's thread and two workers, each with its own buffer); the readings
// come back in the order of `paths`, whatever order the files were read in.
std::vector<FileReading> ReadBackFiles(const std::vector<std::wstring>& paths);

}  // namespace velmora
