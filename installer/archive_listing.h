// The names and sizes of the pictures in the embedded archive, read from its central directory
// in memory, so the install can check the pictures' targets before it writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/win_error.h"

namespace velmora {

struct ArchiveMember {
    std::wstring name;  // as stored, "/" turned into "\"
    uint64_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    bool isDirectory = false;
    uint32_t method = 0;  // 0 stored, 8 deflate; the unpack takes no other
    bool encrypted = false;
};

// The members in stored order, or, when the bytes are not a whole ZIP archive, the failure that
// names them `name` (cause Damaged, ERROR_INVALID_DATA).
Result<std::vector<ArchiveMember>> ListArchive(std::span<const std::byte> archive,
                                               const std::wstring& name = {});

// The largest picture the unpack takes: far above any interface picture, far below a size that
// would fill a player's disk from a small archive.
inline constexpr uint64_t kLargestMember = 64ull << 20;

// The first member the unpack could not put into its folder exactly, and why: a method other
// than stored or deflate or an encrypted one (ERROR_INVALID_DATA), a name IsSafeEntryName refuses
// (ERROR_INVALID_NAME), a name that differs from an earlier one only in letter case and so would
// overwrite it (ERROR_ALREADY_EXISTS), a size past kLargestMember (ERROR_FILE_TOO_LARGE). The
// path is the member's name and the cause Damaged: the program file's own data is not what the
// build put in. Ok when every member can be unpacked.
Status FirstUnpackableMember(const std::vector<ArchiveMember>& members);

}  // namespace velmora
