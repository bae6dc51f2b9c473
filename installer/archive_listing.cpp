// Reads a ZIP archive's end record and central directory from memory.
#include "installer/archive_listing.h"

#include <windows.h>

#include <optional>

#include "installer/zip_entry.h"

namespace velmora {

namespace {

uint32_t Read16(std::span<const std::byte> b, size_t at) {
    return std::to_integer<uint32_t>(b[at]) | std::to_integer<uint32_t>(b[at + 1]) << 8;
}
uint32_t Read32(std::span<const std::byte> b, size_t at) { return Read16(b, at) | Read16(b, at + 2) << 16; }
uint64_t Read64(std::span<const std::byte> b, size_t at) {
    return Read32(b, at) | uint64_t{Read32(b, at + 4)} << 32;
}

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr uint32_t kLocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr size_t kLocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
// The unpack's reader (minizip) looks for the end record, and for a zip64 locator, only in the
// file's last 65535 bytes: an end record further back (a comment of 65514 bytes or more, bytes
// appended after it) it does not find, so the listing must not either.
constexpr size_t kSearchedTail = 0xFFFF;

// Where the last `signature` in the searched tail starts, as minizip finds it: a signature at the
// file's first byte counts as none.
std::optional<size_t> FindLast(std::span<const std::byte> b, uint32_t signature) {
    if (b.size() < 5) return std::nullopt;
    const size_t lowest = b.size() > kSearchedTail ? b.size() - kSearchedTail : 1;
    for (size_t at = b.size() - 4; at >= lowest; --at)
        if (Read32(b, at) == signature) return at;
    return std::nullopt;
}

// The members, or nothing when the bytes are not a whole ZIP archive (ListArchive names them).
std::optional<std::vector<ArchiveMember>> ReadDirectory(std::span<const std::byte> archive) {
    const std::optional<size_t> endRecord = FindLast(archive, kEndSignature);
    if (!endRecord || archive.size() - *endRecord < kEndSize) return std::nullopt;
    size_t end = *endRecord;
    uint64_t disk = Read16(archive, end + 4), directoryDisk = Read16(archive, end + 6);
    uint64_t countOnDisk = Read16(archive, end + 8), count = Read16(archive, end + 10);
    uint64_t directorySize = Read32(archive, end + 12);
    uint64_t offset = Read32(archive, end + 16);
    // As minizip: a zip64 locator that names disk 0 of 1 disk and a zip64 end record where it
    // says gives the fields from that record (zip -fz writes one); any other leaves them to the
    // end record.
    if (const std::optional<size_t> locator = FindLast(archive, kLocatorSignature);
        locator && archive.size() - *locator >= kLocatorSize && Read32(archive, *locator + 4) == 0 &&
        Read32(archive, *locator + 16) == 1) {
        const uint64_t record = Read64(archive, *locator + 8);
        if (archive.size() >= kZip64EndSize && record <= archive.size() - kZip64EndSize &&
            Read32(archive, static_cast<size_t>(record)) == kZip64EndSignature) {
            end = static_cast<size_t>(record);
            disk = Read32(archive, end + 16);
            directoryDisk = Read32(archive, end + 20);
            countOnDisk = Read64(archive, end + 24);
            count = Read64(archive, end + 32);
            directorySize = Read64(archive, end + 40);
            offset = Read64(archive, end + 48);
        }
    }
    // One disk only; and the directory ends where its end record begins, wherever its offset
    // says it starts (minizip reads it there too).
    if (disk != 0 || directoryDisk != 0 || countOnDisk != count) return std::nullopt;
    if (offset > end || directorySize > end - offset) return std::nullopt;
    size_t at = end - static_cast<size_t>(directorySize);

    std::vector<ArchiveMember> members;
    for (uint64_t i = 0; i < count; ++i) {
        if (end - at < kCentralSize || Read32(archive, at) != kCentralSignature) return std::nullopt;
        const uint32_t flags = Read16(archive, at + 8);
        const size_t nameLength = Read16(archive, at + 28);
        const size_t skip = kCentralSize + nameLength + Read16(archive, at + 30) + Read16(archive, at + 32);
        if (end - at < skip) return std::nullopt;
        ArchiveMember member;
        member.crc32 = Read32(archive, at + 16);
        member.uncompressedSize = Read32(archive, at + 24);
        // A size too large for its field is in the zip64 extra block (0x0001), which holds the
        // uncompressed size first.
        if (member.uncompressedSize == 0xFFFFFFFF) {
            const size_t extraAt = at + kCentralSize + nameLength,
                         extraEnd = extraAt + Read16(archive, at + 30);
            for (size_t block = extraAt; block + 4 <= extraEnd;) {
                const size_t size = Read16(archive, block + 2);
                if (Read16(archive, block) == 1 && size >= 8 && block + 4 + 8 <= extraEnd) {
                    member.uncompressedSize =
                        Read32(archive, block + 4) | uint64_t{Read32(archive, block + 8)} << 32;
                    break;
                }
                block += 4 + size;
            }
        }
        member.method = Read16(archive, at + 10);
        member.encrypted = (flags & 1) != 0;
        const auto* stored = reinterpret_cast<const char*>(archive.data() + at + kCentralSize);
        member.name = EntryName(std::string_view(stored, nameLength), flags);
        member.isDirectory = IsFolderEntry(member.name, Read32(archive, at + 38));
        members.push_back(std::move(member));
        at += skip;
    }
    return members;
}

}  // namespace

Result<std::vector<ArchiveMember>> ListArchive(std::span<const std::byte> archive, const std::wstring& name) {
    std::optional<std::vector<ArchiveMember>> members = ReadDirectory(archive);
    if (!members) return Status::Failed(name, ERROR_INVALID_DATA, Cause::Damaged);
    return std::move(*members);
}

Status FirstUnpackableMember(const std::vector<ArchiveMember>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        const ArchiveMember& m = members[i];
        if ((m.method != 0 && m.method != 8) || m.encrypted)
            return Status::Failed(m.name, ERROR_INVALID_DATA, Cause::Damaged);
        if (!IsSafeEntryName(m.name)) return Status::Failed(m.name, ERROR_INVALID_NAME, Cause::Damaged);
        if (m.uncompressedSize > kLargestMember)
            return Status::Failed(m.name, ERROR_FILE_TOO_LARGE, Cause::Damaged);
        for (size_t j = 0; j < i; ++j) {
            std::wstring_view a = m.name, b = members[j].name;
            if (!a.empty() && a.back() == L'\\') a.remove_suffix(1);
            if (!b.empty() && b.back() == L'\\') b.remove_suffix(1);
            if (::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                       static_cast<int>(b.size()), TRUE) == CSTR_EQUAL)
                return Status::Failed(m.name, ERROR_ALREADY_EXISTS, Cause::Damaged);
        }
    }
    return Status::Ok();
}

}  // namespace velmora
