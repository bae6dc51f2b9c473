// FirstDamagedEntry: a download cut short or damaged can still load; its payload would then be
// written, and the read-back after writing would compare it with the same damaged bytes.
#include "installer/payload_check.h"

#include <zlib.h>

#include <algorithm>

namespace velmora {

uint32_t Crc32Of(std::span<const std::byte> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length: feed a large entry in slices.
    while (!bytes.empty()) {
        const size_t slice = std::min<size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(slice));
        bytes = bytes.subspan(slice);
    }
    return static_cast<uint32_t>(crc);
}

bool EntryIntact(const PayloadEntry& entry, uint32_t expectedCrc32) {
    // Even an empty input has a resource: only a missing resource is missing.
    return entry.found && Crc32Of(entry.bytes) == expectedCrc32;
}

Status FirstDamagedEntry(std::span<const PayloadId> ids) {
    for (PayloadId id : ids) {
        const PayloadEntry entry = PayloadCatalogue::Get(id);
        if (EntryIntact(entry, PayloadCatalogue::ExpectedCrc32(id))) continue;
        return Status::Failed(PayloadCatalogue::InputName(id),
                              entry.found ? ERROR_FILE_CORRUPT : ERROR_RESOURCE_NAME_NOT_FOUND,
                              Cause::Damaged);
    }
    return Status::Ok();
}

}  // namespace velmora
