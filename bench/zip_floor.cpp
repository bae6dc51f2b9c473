// UnpackFloor: the central directory walked in memory and each entry inflated by raw zlib.
#include "bench/zip_floor.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "tests/support/files.h"

namespace velmora::bench {

namespace {

// Unpacks a ZIP archive held whole in memory. The end record, found from the back, leads to the
// central directory, which supplies each entry's sizes, checksum, method and local header
// position. Stored bytes are written straight from the archive buffer, while deflated ones pass
// through Inflate into one vector reused between entries. A failed check or file write ends the
// run with false and leaves the files already written in place.
uint32_t Le16(const std::byte* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
// The low byte comes first: 50 4B 01 02 reads as 0x02014B50.
uint32_t Le32(const std::byte* p) { return Le16(p) | Le16(p + 2) << 16; }

// The end-of-central-directory record, searched backwards over the longest comment there can be.
const std::byte* FindEndRecord(const std::vector<std::byte>& archive) {
    if (archive.size() < 22) return nullptr;
    // For an archive of 100000 bytes the search runs from 99978 down to 34443.
    const size_t lowest = archive.size() > 22 + 0xFFFF ? archive.size() - 22 - 0xFFFF : 0;
    for (size_t at = archive.size() - 22;; --at) {
        if (Le32(&archive[at]) == 0x06054B50) return &archive[at];
        // Testing before the decrement keeps the unsigned position from wrapping below zero.
        if (at == lowest) return nullptr;
    }
}

bool Inflate(const std::byte* packed, size_t packedSize, std::vector<std::byte>& out) {
    z_stream stream{};
    // Negative window bits select raw deflate data, since ZIP entries carry no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(packed));
    stream.avail_in = static_cast<uInt>(packedSize);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // Both tests are needed: data shorter than the declared size leaves output space over, and
    // longer data does not reach the end of the stream.
    return result == Z_STREAM_END && stream.avail_out == 0;
}

}  // namespace

bool UnpackFloor(const std::wstring& archivePath, const std::wstring& targetFolder, const WriteStyle& style,
                 bool checkCrc) {
    const std::vector<std::byte> archive = ReadWholeFile(archivePath);
    const std::byte* end = FindEndRecord(archive);
    if (!end) return false;
    if (!::CreateDirectoryW(targetFolder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;

    const uint32_t count = Le16(end + 10);
    size_t at = Le32(end + 16);
    std::vector<std::byte> unpacked;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > archive.size() || Le32(&archive[at]) != 0x02014B50) return false;
        const std::byte* record = &archive[at];
        const uint32_t method = Le16(record + 10), crc = Le32(record + 16);
        const uint32_t packedSize = Le32(record + 20), size = Le32(record + 24);
        const uint32_t nameLength = Le16(record + 28), local = Le32(record + 42);
        const std::string name(reinterpret_cast<const char*>(record + 46), nameLength);
        // The step to the next record is taken here because folder entries leave the loop body
        // early.
        at += 46 + nameLength + Le16(record + 30) + Le16(record + 32);

        // UTF-8 never needs more UTF-16 units than it has bytes, so this length suffices and the
        // resize trims the rest.
        std::wstring wide(name.size(), L'\0');
        wide.resize(
            static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                                      wide.data(), static_cast<int>(wide.size()))));
        for (wchar_t& c : wide)
            if (c == L'/') c = L'\\';
        const std::wstring target = targetFolder + L"\\" + wide;
        if (!wide.empty() && wide.back() == L'\\') {
            ::CreateDirectoryW(target.c_str(), nullptr);
            continue;
        }

        if (local + 30 > archive.size()) return false;
        // The local header has its own name and extra lengths, and the extra field may differ from
        // the central one. A header at 0 with a name of 5 and no extra puts the data at 35.
        const size_t data = local + 30 + Le16(&archive[local + 26]) + Le16(&archive[local + 28]);
        if (data + packedSize > archive.size()) return false;
        std::span<const std::byte> bytes(&archive[data], packedSize);
        // An empty entry skips the inflater whatever its method, but its empty file is still
        // created.
        if (size == 0) {
            bytes = {};
        } else if (method == Z_DEFLATED) {
            unpacked.resize(size);
            if (!Inflate(bytes.data(), bytes.size(), unpacked)) return false;
            bytes = unpacked;
        } else if (method != 0) {
            return false;
        }
        if (checkCrc && support::Crc32(bytes) != crc) return false;
        if (!WriteWholeFile(target, bytes, style)) return false;
    }
    return true;
}

}  // namespace velmora::bench
