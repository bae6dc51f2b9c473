// Reads a ZIP archive's end record and central directory from memory.
#include "installer/archive_listing.h"

#include <windows.h>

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

}  // namespace

std::optional<std::vector<ArchiveMember>> ListArchive(std::span<const std::byte> archive) {
    if (archive.size() < kEndSize) return std::nullopt;
    // The end record is the last 22 bytes plus a comment of up to 64 KiB: search backwards.
    size_t end = archive.size() - kEndSize;
    const size_t lowest = archive.size() > kEndSize + 0xFFFF ? archive.size() - kEndSize - 0xFFFF : 0;
    while (Read32(archive, end) != kEndSignature) {
        if (end == lowest) return std::nullopt;
        --end;
    }
    uint64_t count = Read16(archive, end + 10);
    uint64_t directorySize = Read32(archive, end + 12);
    uint64_t offset = Read32(archive, end + 16);
    // A field too small for its value (zip -fz writes them so) points to the zip64 end record,
    // found by the locator right before the end record; the directory then ends where it begins.
    if ((count == 0xFFFF || directorySize == 0xFFFFFFFF || offset == 0xFFFFFFFF) && end >= kLocatorSize &&
        Read32(archive, end - kLocatorSize) == kLocatorSignature) {
        const uint64_t record = Read64(archive, end - kLocatorSize + 8);
        if (record > end - kLocatorSize || end - kLocatorSize - record < kZip64EndSize ||
            Read32(archive, static_cast<size_t>(record)) != kZip64EndSignature)
            return std::nullopt;
        count = Read64(archive, static_cast<size_t>(record) + 32);
        directorySize = Read64(archive, static_cast<size_t>(record) + 40);
        offset = Read64(archive, static_cast<size_t>(record) + 48);
        end = static_cast<size_t>(record);
    }
    if (offset > end || directorySize > end - offset) return std::nullopt;
    size_t at = static_cast<size_t>(offset);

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
        const auto* name = reinterpret_cast<const char*>(archive.data() + at + kCentralSize);
        member.name = EntryName(std::string_view(name, nameLength), flags);
        member.isDirectory = IsFolderEntry(member.name, Read32(archive, at + 38));
        members.push_back(std::move(member));
        at += skip;
    }
    return members;
}

std::optional<WinFailure> FirstUnpackableMember(const std::vector<ArchiveMember>& members) {
    for (size_t i = 0; i < members.size(); ++i) {
        const ArchiveMember& m = members[i];
        if ((m.method != 0 && m.method != 8) || m.encrypted) return WinFailure{m.name, ERROR_INVALID_DATA};
        if (!IsSafeEntryName(m.name)) return WinFailure{m.name, ERROR_INVALID_NAME};
        if (m.uncompressedSize > kLargestMember) return WinFailure{m.name, ERROR_FILE_TOO_LARGE};
        for (size_t j = 0; j < i; ++j) {
            std::wstring_view a = m.name, b = members[j].name;
            if (!a.empty() && a.back() == L'\\') a.remove_suffix(1);
            if (!b.empty() && b.back() == L'\\') b.remove_suffix(1);
            if (::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                       static_cast<int>(b.size()), TRUE) == CSTR_EQUAL)
                return WinFailure{m.name, ERROR_ALREADY_EXISTS};
        }
    }
    return std::nullopt;
}

}  // namespace velmora
