// Listing the embedded picture archive from memory, as the checks before a change do.
#include "installer/archive_listing.h"

#include <gtest/gtest.h>

#include "installer/unpack.h"
#include "payload/catalogue.h"
#include "tests/support/game_folder.h"
#include "zip_fixture.h"

namespace velmora {
namespace {

TEST(ListArchive, ListsTheEmbeddedPicturesInStoredOrder) {
    const auto archive = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    const auto members = ListArchive(archive);
    ASSERT_TRUE(members.ok());
    ASSERT_EQ(members->size(), 21u);
    EXPECT_EQ((*members)[0].name, L"CG_MY09_EX.g00");
    EXPECT_EQ((*members)[0].uncompressedSize, 2025387u);
    EXPECT_EQ((*members)[20].name, L"_mire_eyecatch.g00");
    uint64_t total = 0;
    for (const auto& m : *members) total += m.uncompressedSize;
    EXPECT_EQ(total, 6806488u);
}

// An archive whose end record leaves the directory's place to a zip64 end record, as zip -fz
// writes it: the same members. `disks` is the locator's total number of disks (1 as written).
std::string WithZip64End(const std::string& zip, uint32_t disks = 1) {
    const size_t end = zip.size() - 22;
    const auto read = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(zip[at + static_cast<size_t>(i)]);
        return v;
    };
    const auto put = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i, v >>= 8) out += static_cast<char>(v & 0xFF);
    };
    const uint64_t count = read(end + 10, 2), size = read(end + 12, 4), offset = read(end + 16, 4);
    std::string out = zip.substr(0, end);
    const uint64_t record = out.size();
    put(out, 0x06064B50, 4);
    put(out, 44, 8);
    put(out, 45, 2);
    put(out, 45, 2);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, count, 8);
    put(out, count, 8);
    put(out, size, 8);
    put(out, offset, 8);
    put(out, 0x07064B50, 4);
    put(out, 0, 4);
    put(out, record, 8);
    put(out, disks, 4);
    put(out, 0x06054B50, 4);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFF, 2);
    put(out, 0xFFFFFFFF, 4);
    put(out, 0xFFFFFFFF, 4);
    put(out, 0, 2);
    return out;
}

TEST(ListArchive, ReadsTheZip64EndRecordOfZipFz) {
    const std::string zip = WithZip64End(
        testing::BuildZip({{.name = "a.g00", .data = "first"}, {.name = "b.g00", .data = "second picture"}}));
    const auto members = ListArchive(std::as_bytes(std::span(zip)));
    ASSERT_TRUE(members.ok());
    ASSERT_EQ(members->size(), 2u);
    EXPECT_EQ((*members)[1].name, L"b.g00");
    EXPECT_EQ((*members)[1].uncompressedSize, 14u);
    EXPECT_TRUE(FirstUnpackableMember(*members).ok());
}

// The end record where the unpack's reader (minizip) finds it, in the file's last 65535 bytes:
// a comment or bytes appended after the record push it out of reach at 65514 bytes.
std::string WithComment(std::string zip, size_t length) {
    zip[zip.size() - 2] = static_cast<char>(length & 0xFF);
    zip[zip.size() - 1] = static_cast<char>(length >> 8);
    return zip + std::string(length, 'c');
}

TEST(ListArchive, FindsTheEndRecordOnlyWhereTheUnpackFindsIt) {
    const std::string zip = testing::BuildZip({{.name = "a.g00", .data = "first"}});
    const struct {
        const wchar_t* name;
        std::string bytes;
        bool listed;
    } cases[] = {
        {L"CommentOf65513Bytes", WithComment(zip, 65513), true},
        {L"CommentOf65514Bytes", WithComment(zip, 65514), false},
        {L"CommentOf65535Bytes", WithComment(zip, 65535), false},
        {L"65513BytesAppended", zip + std::string(65513, 'x'), true},
        {L"65514BytesAppended", zip + std::string(65514, 'x'), false},
        {L"70000BytesAppended", zip + std::string(70000, 'x'), false},
        // A zip64 locator of 0 disks is no locator to minizip, and the end record's own fields
        // say only that the zip64 record holds them.
        {L"Zip64LocatorOf0Disks", WithZip64End(zip, 0), false},
        {L"Zip64LocatorOf2Disks", WithZip64End(zip, 2), false},
    };
    support::GameFolder game;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto members = ListArchive(std::as_bytes(std::span(c.bytes)));
        ASSERT_EQ(members.ok(), c.listed);
        if (c.listed) EXPECT_EQ((*members)[0].name, L"a.g00");
        // The unpack reads the same archive or refuses it too.
        const std::wstring archive = game / (std::wstring(c.name) + L".zip"), g00 = game / c.name;
        support::WriteText(archive, c.bytes);
        EXPECT_EQ(testing::UnpackFile(archive, g00).ok(), c.listed);
    }
}

TEST(ListArchive, RefusesWhatIsNotAWholeArchive) {
    const auto archive = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    const std::span<const std::byte> broken[] = {
        archive.first(archive.size() - 1),  // end record cut
        archive.first(archive.size() / 2),  // no end record
        archive.last(22),                   // end record without its directory
        {},
    };
    for (const auto& bytes : broken) {
        const auto listed = ListArchive(bytes, L"data.bin");
        ASSERT_FALSE(listed.ok()) << bytes.size();
        EXPECT_EQ(listed.cause(), Cause::Damaged);
        EXPECT_EQ(listed.failure().path, L"data.bin");
    }
}

// What the unpack could not put into g00 exactly is found in the listing, before any change.
struct MembersCase {
    const char* name;
    std::vector<ArchiveMember> members;
    std::optional<WinFailure> found;  // the first member refused and why, or none
};

ArchiveMember Member(const wchar_t* name, uint32_t method = 8, uint64_t size = 1000, bool encrypted = false) {
    ArchiveMember m;
    m.name = name;
    m.method = method;
    m.uncompressedSize = size;
    m.encrypted = encrypted;
    m.isDirectory = std::wstring_view(name).ends_with(L'\\');
    return m;
}

TEST(FirstUnpackableMember, NamesTheFirstMemberTheUnpackCannotPutInPlaceExactly) {
    const MembersCase cases[] = {
        {"PlainPictures", {Member(L"a.g00"), Member(L"b.g00", 0)}, std::nullopt},
        {"AFolderAndItsFile", {Member(L"sub\\"), Member(L"sub\\a.g00")}, std::nullopt},
        {"LargestAllowed", {Member(L"a.g00", 8, kLargestMember)}, std::nullopt},
        {"Bzip2", {Member(L"a.g00"), Member(L"b.g00", 12)}, WinFailure{L"b.g00", ERROR_INVALID_DATA}},
        {"Lzma", {Member(L"a.g00", 14)}, WinFailure{L"a.g00", ERROR_INVALID_DATA}},
        {"Encrypted", {Member(L"a.g00", 8, 10, true)}, WinFailure{L"a.g00", ERROR_INVALID_DATA}},
        {"OutsideTheFolder", {Member(L"..\\a.g00")}, WinFailure{L"..\\a.g00", ERROR_INVALID_NAME}},
        {"TwinsByLetterCase",
         {Member(L"A.g00"), Member(L"b.g00"), Member(L"a.G00")},
         WinFailure{L"a.G00", ERROR_ALREADY_EXISTS}},
        {"TheSameNameTwice",
         {Member(L"a.g00"), Member(L"a.g00")},
         WinFailure{L"a.g00", ERROR_ALREADY_EXISTS}},
        {"TooLarge", {Member(L"a.g00", 8, kLargestMember + 1)}, WinFailure{L"a.g00", ERROR_FILE_TOO_LARGE}},
    };
    for (const MembersCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Status found = FirstUnpackableMember(c.members);
        ASSERT_EQ(!found.ok(), c.found.has_value());
        if (found) continue;
        EXPECT_EQ(found.failure().path, c.found->path);
        EXPECT_EQ(found.failure().code, c.found->code);
        EXPECT_EQ(found.cause(), Cause::Damaged);
    }
    const auto embedded = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
    ASSERT_TRUE(embedded.ok());
    EXPECT_TRUE(FirstUnpackableMember(*embedded).ok()) << "the program's own archive";
}

}  // namespace
}  // namespace velmora
