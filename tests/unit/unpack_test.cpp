// UnpackArchive and its rules: the sample picture archive, one fault per small archive, and tables.
#include "installer/unpack.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/zip_entry.h"
#include "payload/catalogue.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"
#include "tests/support/pictures.h"
#include "zip_fixture.h"

namespace velmora {
namespace {

using velmora::support::Attributes;
using velmora::support::FileExists;
using velmora::support::FolderExists;
using velmora::support::GameFolder;
using velmora::support::ReadBytes;
using velmora::support::Snapshot;
using velmora::support::WriteBytes;
using velmora::support::WriteText;
using velmora::testing::BuildZip;
using velmora::testing::DosDateTime;
using velmora::testing::ExtendedTimestamp;
using velmora::testing::UnpackFile;
using velmora::testing::ZipEntry;

// The attributes an unpacked file must not carry. Tests mask with this, so other bits, such as the
// archive attribute Windows sets on new files, do not matter.
constexpr DWORD kNotNormal = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Joins the two halves into one count of 100 ns steps. The high half must be 64 bits wide before
// the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5 give 4294967301.
uint64_t Ticks(const FILETIME& time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }
// Moves Unix seconds from 1970 to the 1601 start of file times, then scales to 100 ns steps:
// 1500000000 becomes 13144473600 seconds, or 131444736000000000 ticks.
uint64_t UnixTicks(int64_t seconds) { return static_cast<uint64_t>(seconds + 11644473600) * 10000000u; }

// A calendar time as a file time with no time zone involved: what "DOS time taken as UTC" means.
uint64_t UtcTicks(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    // The 0 after the month is the day of the week, which SystemTimeToFileTime ignores; the last 0
    // is the milliseconds.
    const SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    FILETIME file{};
    // EXPECT, since gtest's ASSERT cannot be used in a function that returns a value. After a
    // failure the result is 0 ticks.
    EXPECT_TRUE(::SystemTimeToFileTime(&time, &file));
    return Ticks(file);
}

struct Times {
    uint64_t creation = 0, lastAccess = 0, lastWrite = 0;
};
// Asks for the times by path without reading the file's contents, so the query does not disturb
// the last-access time it reports. On failure all three are 0.
Times TimesOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return {Ticks(data.ftCreationTime), Ticks(data.ftLastAccessTime), Ticks(data.ftLastWriteTime)};
}

std::string Text(const std::wstring& path) { return velmora::support::ReadWholeFileAsText(path); }

// The archive lies beside g00, not in it, so a snapshot of g00 does not count it. The path is
// returned because some tests expect it back in the failure.
std::wstring PutArchive(const GameFolder& folder, const std::string& bytes) {
    const std::wstring path = folder / L"data.bin";
    WriteText(path, bytes);
    return path;
}

// Every other field keeps ZipEntry's default; a test then changes just the fields that make its
// fault.
ZipEntry File(std::string name, std::string data) {
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

// ============================================================================================
// The sample picture archive
// ============================================================================================

using velmora::support::kReleasePictures;
using velmora::support::ReleasePicture;

TEST(UnpackArchive, PictureArchiveGivesItsFilesWithSizesCrcAndTimes) {
    const std::span<const std::byte> archive = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    // The CRC-32 values are read from the archive's own central directory, not through minizip.
    const auto records = velmora::testing::ReadCentralDirectory(archive);
    // Must hold before the loop, which uses one index for both lists: the picture table has to be
    // in the order of the archive's central directory.
    ASSERT_EQ(records.size(), kReleasePictures.size());
    GameFolder game;
    const std::wstring archivePath = game / L"data.bin";
    WriteBytes(archivePath, archive);
    const std::wstring target = game / L"missing\\g00";  // neither folder exists yet
    std::vector<int> percents;

    const Status result = UnpackFile(archivePath, target, [&](int p) { percents.push_back(p); });

    ASSERT_TRUE(result.ok()) << "error " << result.failure().code;
    const auto files = Snapshot(target);
    EXPECT_EQ(files.size(), kReleasePictures.size()) << "more or fewer files than pictures";
    for (size_t i = 0; i < kReleasePictures.size(); ++i) {
        const ReleasePicture& p = kReleasePictures[i];
        SCOPED_TRACE(std::string(p.name));
        const auto found = files.find(p.WideName());
        ASSERT_NE(found, files.end());
        EXPECT_EQ(found->second.bytes.size(), p.size);
        EXPECT_EQ(velmora::support::Crc32(found->second.bytes), records[i].crc);
        EXPECT_EQ(found->second.attributes & kNotNormal, 0u);
        // The entry's DOS time is taken as UTC, so the expected value is the same in whatever time
        // zone the test runs.
        EXPECT_EQ(TimesOf(target + L"\\" + p.WideName()).lastWrite,
                  UtcTicks(p.year, p.month, p.day, p.hour, p.minute, p.second));
    }
    ASSERT_EQ(percents.size(), kReleasePictures.size() + 1) << "one report per entry and one at the end";
    // Equal neighbours are allowed: two small entries may round to the same percentage.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
}

// ============================================================================================
// Small archives, one fault each
// ============================================================================================

TEST(UnpackArchive, ReplacesProtectedFilesOfTheSameNameAndLeavesOthers) {
    GameFolder game;
    const std::wstring g00 = game / L"g00";
    ::CreateDirectoryW(g00.c_str(), nullptr);
    // Windows protects these in different ways: a read-only file cannot be opened for writing, and
    // CreateFileW with CREATE_ALWAYS is denied on a hidden or system file unless the same
    // attributes are passed. Hence one file for each kind and one with all three.
    const struct {
        const wchar_t* name;
        DWORD attributes;
    } protectedFiles[] = {
        {L"a.g00", FILE_ATTRIBUTE_READONLY},
        {L"b.g00", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {L"c.g00", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    // The text goes in first, as a read-only file could no longer be written.
    for (const auto& f : protectedFiles) {
        WriteText(g00 + L"\\" + f.name, "old picture");
        ::SetFileAttributesW((g00 + L"\\" + f.name).c_str(), f.attributes);
    }
    WriteText(g00 + L"\\mine.g00", "not from the archive");
    ::SetFileAttributesW((g00 + L"\\mine.g00").c_str(), FILE_ATTRIBUTE_READONLY);
    // Recorded after the attribute is set, so the comparison at the end covers the bytes and the
    // read-only attribute together.
    const auto foreign = Snapshot(g00).at(L"mine.g00");
    const std::wstring archive =
        PutArchive(game, BuildZip({File("a.g00", "new a"), File("b.g00", "new b"), File("c.g00", "new c")}));

    const Status result = UnpackFile(archive, g00);

    ASSERT_TRUE(result.ok()) << "error " << result.failure().code << " at " << result.failure().path;
    for (const auto& f : protectedFiles) {
        SCOPED_TRACE(f.name);
        // The file's first letter is also the end of its new text: a.g00 must hold "new a".
        EXPECT_EQ(Text(g00 + L"\\" + f.name), "new " + std::string(1, static_cast<char>(f.name[0])));
        EXPECT_EQ(Attributes(g00 + L"\\" + f.name) & kNotNormal, 0u);
    }
    const auto after = Snapshot(g00);
    // Three replaced pictures and mine.g00.
    EXPECT_EQ(after.size(), 4u) << "a temporary file was left";
    EXPECT_EQ(after.at(L"mine.g00"), foreign);
}

TEST(UnpackArchive, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
    // Parent folders with either slash, a drive with and without a root, a root without a drive,
    // and a path that enters a folder before climbing out: a/../.. ends one level above g00, so
    // looking only at how the name begins would let it through.
    const char* const names[] = {"../vlm-escape.txt",     "..\\vlm-escape.txt", "C:\\vlm-escape.txt",
                                 "C:vlm-escape.txt",      "\\vlm-escape.txt",   "/vlm-escape.txt",
                                 "a/../../vlm-escape.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        GameFolder game;
        const std::wstring g00 = game / L"g00";
        // The bad name sits between two good ones: first.g00 is already in place when the unpack
        // reaches it, and last.g00 must not follow.
        const std::wstring archive = PutArchive(
            game, BuildZip({File("first.g00", "first"), File(name, "escaped"), File("last.g00", "last")}));

        const Status result = UnpackFile(archive, g00);

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().code, static_cast<DWORD>(ERROR_INVALID_NAME));
        // The failure gives the decoded name with backslashes: ../vlm-escape.txt is expected as
        // ..\vlm-escape.txt.
        std::wstring shown = DecodeEntryName(name, true);
        std::replace(shown.begin(), shown.end(), L'/', L'\\');
        EXPECT_EQ(result.failure().path, shown);
        // Everything the unpack may have written lies in the game folder, or where the name points.
        const auto files = Snapshot(game.Path());
        // The snapshot lists folders too, so g00 counts as one of the three.
        EXPECT_EQ(files.size(), 3u) << "expected only data.bin, g00 and g00\\first.g00";
        EXPECT_TRUE(files.count(L"g00\\first.g00"));
        wchar_t full[MAX_PATH];
        // A relative name is resolved against the process's current folder, which the snapshot of
        // the game folder does not cover.
        ASSERT_GT(::GetFullPathNameW(shown.c_str(), MAX_PATH, full, nullptr), 0u);
        EXPECT_FALSE(FileExists(full)) << "written at " << std::wstring(full);
        ::DeleteFileW(full);
    }
}

TEST(UnpackArchive, DamagedEntryFailsAndKeepsTheOldFile) {
    const std::string picture(50000, 'p');
    ZipEntry badCrc = File("pic.g00", picture);
    // The data itself unpacks without error; only the comparison of the checksum, possible once
    // all bytes are out, finds this fault. The old file must therefore not be touched before then.
    badCrc.crc = 0x12345678;
    ZipEntry badStream = File("pic.g00", picture);
    badStream.compressed = "\xFF\xFF\xFF\xFF not deflate";
    ZipEntry storedTooShort = File("pic.g00", picture);
    storedTooShort.method = 0;
    // States 50010 bytes where 50000 are stored.
    storedTooShort.uncompressedSize = static_cast<uint32_t>(picture.size() + 10);
    ZipEntry deflatedTooShort = File("pic.g00", picture);
    // The stream is sound and ends properly after 50000 bytes, 10 short of the stated size, so a
    // clean end of the stream is not enough to accept the entry.
    deflatedTooShort.uncompressedSize = static_cast<uint32_t>(picture.size() + 10);
    const struct {
        const char* label;
        ZipEntry entry;
        DWORD code;
    } cases[] = {
        {"CRC-32 does not match", badCrc, ERROR_CRC},
        {"not a deflate stream", badStream, ERROR_INVALID_DATA},
        {"stored data shorter than stated", storedTooShort, ERROR_INVALID_DATA},
        {"deflate stream shorter than stated", deflatedTooShort, ERROR_INVALID_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder game;
        const std::wstring g00 = game / L"g00";
        ::CreateDirectoryW(g00.c_str(), nullptr);
        WriteText(g00 + L"\\pic.g00", "old picture");
        ::SetFileAttributesW((g00 + L"\\pic.g00").c_str(), FILE_ATTRIBUTE_READONLY);  // stays read-only
        // Taken with the read-only attribute set, so an unpack that clears it and then fails would
        // show up as a change.
        const auto before = Snapshot(g00);
        const std::wstring archive = PutArchive(game, BuildZip({c.entry}));

        const Status result = UnpackFile(archive, g00);

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().code, c.code);
        EXPECT_EQ(result.failure().path, L"pic.g00");
        // Both error codes, the checksum's and the invalid data's, have to lead to the same cause.
        EXPECT_EQ(result.cause(), Cause::Damaged);
        EXPECT_EQ(Snapshot(g00), before) << "the old file changed, or a partial or temporary file was left";
    }
}

// More pictures than are flushed at once, one of them damaged: those before it are in place in
// full, nothing after it is written, and no temporary file is left.
TEST(UnpackArchive, DamagedEntryAmongManyKeepsThoseBeforeItAndWritesNoneAfter) {
    constexpr int kEntries = 20;
    // The first, a middle and the last entry: nothing before the fault, entries on both sides, and
    // nothing after it.
    for (int damaged : {0, 9, kEntries - 1}) {
        SCOPED_TRACE("damaged entry " + std::to_string(damaged));
        GameFolder game;
        const std::wstring g00 = game / L"g00";
        std::vector<ZipEntry> entries;
        for (int n = 0; n < kEntries; ++n) {
            // Each picture has its own length and letter, from 30000 times 'a' to 30019 times 't',
            // so contents that land under the wrong name show in the size.
            entries.push_back(File("p" + std::to_string(n) + ".g00", std::string(30000 + n, char('a' + n))));
            if (n == damaged) entries.back().crc = 0x12345678;
        }
        const std::wstring archive = PutArchive(game, BuildZip(entries));
        std::vector<int> percents;

        const Status result = UnpackFile(archive, g00, [&](int p) { percents.push_back(p); });

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().code, static_cast<DWORD>(ERROR_CRC));
        EXPECT_EQ(result.cause(), Cause::Damaged);
        EXPECT_EQ(result.failure().path, L"p" + std::to_wstring(damaged) + L".g00");
        const auto files = Snapshot(g00);
        // The index of the damaged entry is also the number of good ones before it: with 9, p0 to
        // p8 remain. With 0, nothing may be in g00, which this test does not create itself.
        EXPECT_EQ(files.size(), static_cast<size_t>(damaged))
            << "a later picture or a temporary file is there";
        for (int n = 0; n < damaged; ++n) {
            const auto found = files.find(L"p" + std::to_wstring(n) + L".g00");
            ASSERT_NE(found, files.end()) << n;
            EXPECT_EQ(found->second.bytes.size(), static_cast<size_t>(30000 + n));
        }
        // The closing report of 100 belongs to success only: a fault at entry 9 gives 9 reports,
        // not 10.
        EXPECT_EQ(percents.size(), static_cast<size_t>(damaged)) << "one report per picture in place";
    }
}

TEST(UnpackArchive, ArchiveThatIsNoWholeZipFails) {
    // A ZIP is found through the record at its very end, so cutting the file in half loses the way
    // to its entries even though the first header is intact.
    const std::string whole = BuildZip({File("pic.g00", std::string(20000, 'p'))});
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"not a ZIP archive", "MZ\x90\x00 a program, not an archive"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder game;
        const std::wstring g00 = game / L"g00";
        ::CreateDirectoryW(g00.c_str(), nullptr);
        WriteText(g00 + L"\\pic.g00", "old picture");
        const auto before = Snapshot(g00);
        const std::wstring archive = PutArchive(game, c.bytes);

        const Status result = UnpackFile(archive, g00);

        ASSERT_FALSE(result.ok());
        // No entry can be blamed here, so the failure names the archive's full path instead of an
        // entry name.
        EXPECT_EQ(result.failure().path, archive);
        // The code is left open, as different faults may give different ones; it only must not
        // read as success.
        EXPECT_NE(result.failure().code, 0u);
        EXPECT_EQ(Snapshot(g00), before);
    }
}

TEST(UnpackArchive, StoredEntriesFoldersAndExtendedTimestamps) {
    // Three distinct times, none equal to the DOS time below, so a swapped field or a wrong
    // fallback gives a visible difference.
    constexpr int32_t kWrite = 1500000000, kAccess = 1500000100, kCreation = 1400000000;
    // DOS times count in steps of two seconds; the even 48 survives the packing unchanged.
    const uint32_t dos = DosDateTime(2017, 9, 19, 22, 52, 48);
    // Marked as a folder twice over, by the trailing slash and by the DOS directory attribute
    // 0x10.
    ZipEntry dosFolder = File("pics/", "");
    dosFolder.method = 0;
    dosFolder.externalAttributes = 0x10;
    ZipEntry unixFolder = File("unixdir", "");  // only bit 30 (S_IFDIR) says it is a folder
    unixFolder.method = 0;
    // The high byte 3 says the entry was made on Unix, so the upper 16 bits of the external
    // attributes are a file mode: 0x41ED is octal 040755, a folder.
    unixFolder.versionMadeBy = 0x031E;
    unixFolder.externalAttributes = 0x41ED0000;
    ZipEntry stored = File("pics/stored.g00", "stored, not deflated");
    stored.method = 0;
    stored.dosDateTime = dos;
    // Flag bits 1, 2 and 4 announce the write, access and creation times, and the values follow in
    // that order; 7 means all three are there.
    stored.localExtra = ExtendedTimestamp(7, {kWrite, kAccess, kCreation});
    ZipEntry accessOnly = File("access.g00", "deflated");
    accessOnly.dosDateTime = dos;
    accessOnly.localExtra = ExtendedTimestamp(2, {kAccess});  // the one time is the last-access time
    // Its folders deep and deep\er have no entries of their own, so the unpack must create them.
    // The mode's missing write permission must not turn into the read-only attribute.
    ZipEntry unixReadOnly = File("deep/er/readonly.g00", "mode 0444, no folder entries before it");
    unixReadOnly.versionMadeBy = 0x031E;
    unixReadOnly.externalAttributes = 0x81240000;
    GameFolder game;
    const std::wstring g00 = game / L"g00";
    const std::wstring archive =
        PutArchive(game, BuildZip({dosFolder, unixFolder, stored, accessOnly, unixReadOnly}));

    const Status result = UnpackFile(archive, g00);

    ASSERT_TRUE(result.ok()) << "error " << result.failure().code << " at " << result.failure().path;
    // The times first: reading a file with an old last-access time updates it (Linux relatime).
    // The creation time is not checked: Wine on Linux keeps none of its own.
    const Times storedTimes = TimesOf(g00 + L"\\pics\\stored.g00");
    // The extended timestamp takes precedence over the DOS time: 1500000000 is in July 2017, while
    // the DOS field says September.
    EXPECT_EQ(storedTimes.lastWrite, UnixTicks(kWrite));
    EXPECT_EQ(storedTimes.lastAccess, UnixTicks(kAccess));
    const Times accessTimes = TimesOf(g00 + L"\\access.g00");
    EXPECT_EQ(accessTimes.lastAccess, UnixTicks(kAccess));
    // The extra field carries no write time here, so the DOS time, taken as UTC, still applies.
    EXPECT_EQ(accessTimes.lastWrite, UtcTicks(2017, 9, 19, 22, 52, 48));
    EXPECT_TRUE(FolderExists(g00 + L"\\pics"));
    EXPECT_TRUE(FolderExists(g00 + L"\\unixdir"));
    EXPECT_EQ(Text(g00 + L"\\pics\\stored.g00"), "stored, not deflated");
    EXPECT_EQ(Text(g00 + L"\\deep\\er\\readonly.g00"), "mode 0444, no folder entries before it");
    EXPECT_EQ(Attributes(g00 + L"\\deep\\er\\readonly.g00") & kNotNormal, 0u);
}

// A damaged header stops the unpack at its entry, as a fault of that entry's data: what came
// before is in place, nothing from it on, and the result says where it stopped. An entry whose
// record in the central directory cannot be read has no name to give.
TEST(UnpackArchive, DamagedHeaderStopsTheUnpackAtItsEntry) {
    // Only the local header's method is changed; the central directory keeps its own, so the fault
    // shows when the two are compared.
    ZipEntry localDisagrees = File("second.g00", "second");
    localDisagrees.localMethod = 0;
    ZipEntry bzip2 = File("second.g00", "second");
    bzip2.method = 12;
    bzip2.compressed = "BZh9 not really";
    const std::string whole =
        BuildZip({File("first.g00", "first"), File("second.g00", "second"), File("third.g00", "third")});
    // Finds the record with the given index by its signature, counting from 0, and changes the
    // signature's last byte so that it no longer marks a record. Each search starts 4 bytes on,
    // past the signature just found. It works on a copy, so `whole` can be used again, and relies
    // on the entries' short names and texts not containing the signature.
    const auto centralRecordBroken = [&](int index) {
        std::string bytes = whole;
        size_t at = bytes.find("PK\x01\x02");
        for (int n = 0; n < index; ++n) at = bytes.find("PK\x01\x02", at + 4);
        bytes[at + 3] = '\x07';
        return bytes;
    };
    const struct {
        const char* label;
        std::string archive;
        // The entry the failure must name, or null where it must name the archive itself.
        const wchar_t* named;
        // Index of the entry where the unpack stops, and so also the number of files in place and
        // of progress reports. It is 0 for both damaged directory records, even when the first
        // record is intact.
        int stoppedAt;
    } cases[] = {
        {"local header disagrees",
         BuildZip({File("first.g00", "first"), localDisagrees, File("third.g00", "third")}), L"second.g00",
         1},
        {"method 12", BuildZip({File("first.g00", "first"), bzip2, File("third.g00", "third")}),
         L"second.g00", 1},
        // The central directory is listed before anything is written: a damaged record anywhere
        // in it is the archive's damage, and no entry is written.
        {"second record of the central directory", centralRecordBroken(1), nullptr, 0},
        {"first record of the central directory", centralRecordBroken(0), nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder game;
        const std::wstring g00 = game / L"g00";
        const std::wstring archive = PutArchive(game, c.archive);
        std::vector<int> percents;

        const Status result = UnpackFile(archive, g00, [&](int p) { percents.push_back(p); });

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().code, static_cast<DWORD>(ERROR_INVALID_DATA));
        EXPECT_EQ(result.failure().path, c.named ? std::wstring(c.named) : archive);
        // A fault of an entry's headers is that entry's damage; the archive named as a whole is not.
        EXPECT_EQ(result.cause(), c.named ? Cause::Damaged : Cause::Windows);
        const auto files = Snapshot(g00);
        // With 0 the folder must be empty or absent, so not even first.g00 may have been written.
        EXPECT_EQ(files.size(), static_cast<size_t>(c.stoppedAt));
        if (c.stoppedAt > 0) {
            EXPECT_TRUE(files.count(L"first.g00"));
        }
        EXPECT_EQ(percents.size(), static_cast<size_t>(c.stoppedAt)) << "one report per entry in place";
    }
}

}  // namespace
}  // namespace velmora
