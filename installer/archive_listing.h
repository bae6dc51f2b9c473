// The names and sizes of the pictures in the embedded archive, read from its central directory
// in memory, so the install can check the pictures' targets before it writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

struct ArchiveMember {
    std::wstring name;  // as stored, "/" turned into "\"
    uint64_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    bool isDirectory = false;
};

// The members in stored order, or nothing when the bytes are not a whole ZIP archive.
std::optional<std::vector<ArchiveMember>> ListArchive(std::span<const std::byte> archive);

}  // namespace velmora
