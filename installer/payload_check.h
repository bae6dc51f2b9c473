// The check that the payload entries a procedure will write are the ones the build put in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/win_error.h"
#include "payload/catalogue.h"

namespace velmora {

// zlib's CRC-32 of a byte range of any length.
uint32_t Crc32Of(std::span<const std::byte> bytes);

// True when the entry is in the program file and its bytes have the build's CRC-32. An empty
// entry is as good as any other when the build read an empty input (its CRC-32 is 0).
bool EntryIntact(const PayloadEntry& entry, uint32_t expectedCrc32);

// Ok when every entry is intact; else the first whose bytes in the program file differ from the
// build's CRC-32 (ERROR_FILE_CORRUPT) or that is missing (ERROR_RESOURCE_NAME_NOT_FOUND), named
// by the build's input file, cause Damaged.
Status FirstDamagedEntry(std::span<const PayloadId> ids);

}  // namespace velmora
