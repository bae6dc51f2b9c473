// ZIP archives built in memory for unpack tests, each able to carry one chosen fault, and a
// reader of an archive's central directory that does not go through minizip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "installer/unpack.h"

namespace velmora::testing {

// DOS date and time as stored in a header: date in the high 16 bits, time in the low 16.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

// An extended-timestamp extra block ("UT") with the times whose flag bits are set:
// bit 0 last-write, bit 1 last-access, bit 2 creation, stored in that order.
std::string ExtendedTimestamp(uint8_t flags, std::initializer_list<int32_t> unixSeconds);

struct ZipEntry {
    std::string name;  // the stored bytes of the name
    std::string data;  // the uncompressed contents
    uint16_t method = 8;
    uint16_t flags = 0x0800;
    uint16_t versionMadeBy = 0x003F;  // 6.3, MS-DOS host, as in the picture archive
    uint32_t externalAttributes = 0x20;
    uint32_t dosDateTime = DosDateTime(2017, 9, 18, 22, 46, 50);
    std::string localExtra;
    // Faults, written into both headers unless said otherwise.
    std::optional<uint32_t> crc;               // instead of the data's CRC-32
    std::optional<uint32_t> uncompressedSize;  // instead of data.size()
    std::optional<std::string> compressed;     // instead of the data deflated or stored
    std::optional<uint16_t> localMethod;       // local header only: disagrees with the record
};

// Local headers with their data from offset 0, then the central directory and its end record.
std::string BuildZip(const std::vector<ZipEntry>& entries);

// Raw deflate (no zlib header), as method 8 stores it.
std::string Deflate(const std::string& data);

struct CentralRecord {
    std::string name;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t dosDateTime = 0;
    uint32_t externalAttributes = 0;
};

// The records of an archive's central directory, read from its end record; empty when the
// bytes do not end with one.
std::vector<CentralRecord> ReadCentralDirectory(std::span<const std::byte> archive);

// Unpacks an archive file as the procedures unpack the embedded one: its bytes in memory, into
// the folder (made when missing; its parent must exist), named by the file's path in failures.
Status UnpackFile(const std::wstring& archive, const std::wstring& target,
                  const UnpackProgress& progress = {});

}  // namespace velmora::testing
