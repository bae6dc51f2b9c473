// The ZIP entry rules as tables, and the listing and the unpacker agreeing on what an archive
// made on Unix holds.
#include "installer/zip_entry.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "installer/archive_listing.h"
#include "installer/unpack.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"
#include "zip_fixture.h"

namespace velmora {
namespace {

using velmora::support::FileExists;
using velmora::support::FolderExists;
using velmora::support::GameFolder;
using velmora::support::WriteText;
using velmora::testing::BuildZip;
using velmora::testing::DosDateTime;
using velmora::testing::UnpackFile;
using velmora::testing::ZipEntry;

uint64_t Ticks(const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }
uint64_t UnixTicks(int64_t seconds) { return static_cast<uint64_t>(seconds + 11644473600) * 10000000u; }

constexpr uint16_t kUnixMadeBy = 0x031E;  // 3.0, Unix host, as Info-ZIP on Linux writes it

struct NameCase {
    std::wstring stored;
    bool safe;
};

// The table of names the release check shares (tests/unit/entry_names.tsv): names as stored,
// so each is turned into the written form ("/" to "\\") as the unpacker does.
std::vector<NameCase> SharedNameTable() {
    const std::string text =
        support::ReadWholeFileAsText(L"Z:" VELMORA_SOURCE_DIR L"/tests/unit/entry_names.tsv");
    std::vector<NameCase> cases;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        std::string name;
        for (size_t k = tab + 1; k < line.size(); ++k) {
            if (line[k] == '\\' && k + 1 < line.size()) {
                name += line[k + 1] == 't' ? '\t' : line[k + 1];
                ++k;
            } else {
                name += line[k];
            }
        }
        cases.push_back({EntryName(name, 0x0800), line.substr(0, tab) == "yes"});
    }
    return cases;
}

TEST(EntryNameRule, PlainNamesPassAndEscapesAreRefused) {
    const std::vector<NameCase> cases = SharedNameTable();
    ASSERT_GT(cases.size(), 20u);
    for (const NameCase& c : cases) {
        EXPECT_EQ(IsSafeEntryName(c.stored), c.safe) << "\"" << support::Utf8(c.stored) << "\"";
    }
}

TEST(EntryNameRule, DecodedAsUtf8OnlyWhenFlagged) {
    const struct {
        std::string_view stored;
        bool utf8;
        std::wstring_view expected;
    } cases[] = {
        {"_cw_exit.g00", true, L"_cw_exit.g00"},
        {"\xE6\xB1\x89.g00", true, L"汉.g00"},
        {"\xE6\xB1\x89.g00", false, L"\u00B5\u2592\u00eb.g00"},  // the same bytes in code page 437
        {"\x81\xE1", false, L"\u00FC\u00DF"},
        {"\xC3(", true, L""},  // not UTF-8: refused later as an empty name
        {"", true, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeEntryName(c.stored, c.utf8), c.expected) << "\"" << std::string(c.stored) << "\"";
    }
}

TEST(EntryTimeRule, DosDateAndTimeAreTakenAsUtc) {
    const struct {
        uint32_t dos;
        uint64_t expected;  // 0: a date or time that does not exist
    } cases[] = {
        {DosDateTime(2017, 10, 13, 12, 11, 22), UnixTicks(1507896682)},
        {DosDateTime(1980, 1, 1, 0, 0, 0), UnixTicks(315532800)},
        {DosDateTime(2020, 2, 29, 23, 59, 58), UnixTicks(1583020798)},
        {DosDateTime(2107, 12, 31, 23, 59, 58), UnixTicks(4354819198)},
        {DosDateTime(2000, 2, 29, 12, 0, 0), UnixTicks(951825600)},
        {DosDateTime(2100, 2, 29, 0, 0, 0), 0},  // not a leap year: a hundred, not four hundred
        {DosDateTime(2019, 2, 29, 0, 0, 0), 0},
        {DosDateTime(2017, 0, 1, 0, 0, 0), 0},
        {DosDateTime(2017, 13, 1, 0, 0, 0), 0},
        {DosDateTime(2017, 4, 0, 0, 0, 0), 0},
        {DosDateTime(2017, 4, 31, 0, 0, 0), 0},
        {DosDateTime(2017, 4, 1, 24, 0, 0), 0},
        {DosDateTime(2017, 4, 1, 0, 60, 0), 0},
        {DosDateTime(2017, 4, 1, 0, 0, 60), 0},
        {DosDateTime(2017, 4, 1, 0, 0, 62), 0},  // the largest the 5-bit field holds
        {DosDateTime(2017, 4, 1, 31, 63, 62), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ticks(DosDateTimeToUtcFileTime(c.dos)), c.expected) << std::hex << "DOS 0x" << c.dos;
    }
}

TEST(EntryAttributeRule, DosByteAlwaysUnixModeOnlyForUnixMadeEntries) {
    constexpr uint16_t kDos = 0x003F, kUnix = 0x031E;
    const struct {
        uint32_t external;
        uint16_t madeBy;
        bool directory;
        DWORD expected;
    } cases[] = {
        {0x00, kDos, false, FILE_ATTRIBUTE_NORMAL},
        {0x20, kDos, false, FILE_ATTRIBUTE_ARCHIVE},  // every entry of the picture archive
        {0x01, kDos, false, FILE_ATTRIBUTE_READONLY},
        {0x02, kDos, false, FILE_ATTRIBUTE_HIDDEN},
        {0x04, kDos, false, FILE_ATTRIBUTE_SYSTEM},
        {0x27, kDos, false,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {0x10, kDos, true, FILE_ATTRIBUTE_DIRECTORY},
        {0x01240020, kDos, false, FILE_ATTRIBUTE_ARCHIVE},    // upper bits of a DOS entry are no mode
        {0x81A40000, kUnix, false, FILE_ATTRIBUTE_NORMAL},    // 0100644
        {0x81240000, kUnix, false, FILE_ATTRIBUTE_READONLY},  // 0100444
        {0x81240020, kUnix, false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {0x00000000, kUnix, false, FILE_ATTRIBUTE_NORMAL},  // no mode given at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EntryAttributes(c.external, c.madeBy, c.directory), c.expected)
            << std::hex << "external 0x" << c.external << ", made by 0x" << c.madeBy;
    }
}

TEST(EntryFolderRule, DosAttributeUnixDirectoryBitOrTrailingBackslash) {
    const struct {
        std::wstring_view name;
        uint32_t external;
        bool folder;
    } cases[] = {
        {L"g00.g00", 0x20, false},       // the picture archive's files
        {L"pics", 0x10, true},           // DOS directory attribute
        {L"pics\\", 0x00, true},         // a trailing "\" alone
        {L"unixdir", 0x41ED0000, true},  // 040755: only the Unix mode says it
        {L"unixdir\\", 0x41ED0010, true},
        {L"a.g00", 0x81A40000, false},  // 0100644
        {L"a.g00", 0x81240020, false},  // 0100444 with the DOS archive bit
        {L"", 0x00, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFolderEntry(c.name, c.external), c.folder)
            << "\"" << std::wstring(c.name) << "\" external 0x" << std::hex << c.external;
    }
}

ZipEntry UnixEntry(std::string name, uint32_t mode, std::string data = "") {
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.method = e.data.empty() ? 0 : 8;
    e.versionMadeBy = kUnixMadeBy;
    e.externalAttributes = mode << 16;
    return e;
}

// The listing plans the run before the unpacker writes it: for an archive made on Unix, where a
// folder is often marked by its mode alone, both must see the same folders and the same files.
TEST(EntryFolderRule, ListingPlansTheFoldersAndFilesTheUnpackerWrites) {
    ZipEntry dosFolder = UnixEntry("dos", 0);
    dosFolder.versionMadeBy = 0x003F;
    dosFolder.externalAttributes = 0x10;
    const std::string archive = BuildZip({
        UnixEntry("bare", 040755),  // no trailing "/": the mode alone says folder
        UnixEntry("slashed/", 040755),
        UnixEntry("bare/inside.g00", 0100644, "in the bare folder"),
        UnixEntry("slashed/readonly.g00", 0100444, "mode 0444"),
        UnixEntry("top.g00", 0100644, "at the top"),
        dosFolder,
    });
    GameFolder game;
    const std::wstring path = game / L"data.bin";
    WriteText(path, archive);
    const std::wstring g00 = game / L"g00";

    const auto listed = ListArchive(std::as_bytes(std::span(archive.data(), archive.size())));
    const Status unpacked = UnpackFile(path, g00);

    ASSERT_TRUE(listed.ok());
    ASSERT_TRUE(unpacked.ok()) << "error " << unpacked.failure().code;
    ASSERT_EQ(listed->size(), 6u);
    std::vector<std::wstring> folders;
    for (const ArchiveMember& member : *listed) {
        const std::wstring written = g00 + L"\\" + member.name;
        EXPECT_EQ(FolderExists(written), member.isDirectory) << std::wstring(member.name);
        EXPECT_EQ(FileExists(written), !member.isDirectory) << std::wstring(member.name);
        if (member.isDirectory) folders.push_back(member.name);
    }
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"bare", L"slashed\\", L"dos"}));
}

}  // namespace
}  // namespace velmora
