// The 21 pictures of the release's picture archive, as the tests and the benchmark expect them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::support {

struct ReleasePicture {
    std::string_view name;                       // ASCII, as stored
    uint32_t size;                               // uncompressed bytes
    int year, month, day, hour, minute, second;  // the DOS time of the entry

    std::wstring WideName() const { return std::wstring(name.begin(), name.end()); }
};

// In stored order. The generated sample archive has the release's names, sizes and dates (only
// the bytes, and so the CRC-32 values, differ).
extern const std::array<ReleasePicture, 21> kReleasePictures;

}  // namespace velmora::support
