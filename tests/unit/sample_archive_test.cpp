// The embedded payload has the layout of the release files, so the install and uninstall tests
// exercise the same archive structure the users' copies will meet: the picture archive as
// minizip reads it and byte for byte, and the headers the scene and configuration files share.
// clang-format off
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>
#include <unzip.h>
#include <iowin32.h>  // after unzip.h, which brings the declarations it builds on
// clang-format on

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "payload/catalogue.h"
#include "tests/support/pictures.h"

namespace velmora {
namespace {

using velmora::support::kReleasePictures;
using velmora::support::ReleasePicture;

// Copies the four bytes instead of casting the pointer, since a zip field can start at any offset.
// They are read in the machine's own order, little-endian on Windows, which is also the zip order:
// 50 4B 05 06 gives 0x06054B50. The range is not checked here, so callers first assert that the
// span is long enough.
uint32_t Word(std::span<const std::byte> bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Two-byte form of Word, with the same precondition: the bytes 00 08 give 0x0800.
uint16_t Half(std::span<const std::byte> bytes, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

// minizip reads the archive from a file, as the installer does with its temporary copy.
class PictureArchive : public testing::Test {
   protected:
    // Runs once for the whole suite. The tests share the file on disk and only read it, while
    // SetUp gives each of them a handle of its own.
    static void SetUpTestSuite() {
        wchar_t folder[MAX_PATH], file[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
        // With 0 as its number argument the call picks a free name and creates the empty file,
        // which CREATE_ALWAYS below then opens and overwrites.
        ASSERT_NE(::GetTempFileNameW(folder, L"vza", 0, file), 0u);
        // Set as soon as the file exists, so TearDownTestSuite can delete it even if a later
        // assertion leaves this function early.
        path_ = file;
        const auto bytes = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
        HANDLE h =
            ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        // The result is kept and asserted only after CloseHandle. An assertion in between would
        // return with the handle open, and its share mode of 0 would block both minizip and the
        // delete.
        const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(h);
        ASSERT_TRUE(ok && written == bytes.size());
    }
    static void TearDownTestSuite() { ::DeleteFileW(path_.c_str()); }

    void SetUp() override {
        zlib_filefunc64_def io;
        // The W functions make minizip treat the path as wide characters, which path_ holds.
        fill_win32_filefunc64W(&io);
        zip_ = unzOpen2_64(path_.c_str(), &io);
        ASSERT_NE(zip_, nullptr) << "minizip cannot open the archive";
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and zip_ is null then.
        if (zip_) unzClose(zip_);
    }

    static inline std::wstring path_;
    unzFile zip_ = nullptr;
};

TEST_F(PictureArchive, CentralDirectoryHoldsTheTwentyOnePicturesAsReleased) {
    unz_global_info64 global{};
    ASSERT_EQ(unzGetGlobalInfo64(zip_, &global), UNZ_OK);
    EXPECT_EQ(global.number_entry, 21u);
    EXPECT_EQ(global.size_comment, 0u);

    ASSERT_EQ(unzGoToFirstFile(zip_), UNZ_OK);
    // Entries are matched by position, so the same pictures in another order fail too.
    for (size_t k = 0; k < kReleasePictures.size(); ++k) {
        const ReleasePicture& p = kReleasePictures[k];
        SCOPED_TRACE(testing::Message() << "entry " << k + 1 << " " << p.name);
        unz_file_info64 info{};
        // minizip ends the name with a zero only if it is shorter than the buffer. Passing one
        // byte less than the zeroed array keeps the last byte zero in any case.
        char name[256] = {};
        unsigned char extra[256] = {};
        ASSERT_EQ(
            unzGetCurrentFileInfo64(zip_, &info, name, sizeof name - 1, extra, sizeof extra, nullptr, 0),
            UNZ_OK);
        EXPECT_EQ(std::string_view(name), p.name);
        EXPECT_EQ(info.uncompressed_size, p.size);
        // minizip gives the full year, unlike struct tm, but counts months from 0, so only the
        // month needs the + 1.
        EXPECT_EQ(info.tmu_date.tm_year, p.year);
        EXPECT_EQ(info.tmu_date.tm_mon + 1, p.month);
        EXPECT_EQ(info.tmu_date.tm_mday, p.day);
        EXPECT_EQ(info.tmu_date.tm_hour, p.hour);
        EXPECT_EQ(info.tmu_date.tm_min, p.minute);
        EXPECT_EQ(info.tmu_date.tm_sec, p.second);
        // Bit 11 alone: names are UTF-8. Bit 3 is clear, so sizes and CRC stand in the local
        // header itself, and PictureArchiveBytes can step from entry to entry by them.
        EXPECT_EQ(info.flag, 0x0800u);
        EXPECT_EQ(info.compression_method, 8u);
        // High byte 0 is the FAT host system, low byte 63 is version 6.3 of the zip specification.
        EXPECT_EQ(info.version, 0x003Fu);
        EXPECT_EQ(info.version_needed, 20u);
        EXPECT_EQ(info.internal_fa, 0u);
        EXPECT_EQ(info.external_fa, 0x20u);
        EXPECT_EQ(info.disk_num_start, 0u);
        EXPECT_EQ(info.size_file_comment, 0u);
        // The NTFS time field: tag 0x000A with 32 data bytes.
        ASSERT_EQ(info.size_file_extra, 36u);
        EXPECT_EQ(extra[0] | extra[1] << 8, 0x000A);
        EXPECT_EQ(extra[2] | extra[3] << 8, 32);
        const int next = unzGoToNextFile(zip_);
        // After the last picture, k = 20, the move must report the end of the list, so an extra
        // entry fails here.
        ASSERT_EQ(next, k + 1 < kReleasePictures.size() ? UNZ_OK : UNZ_END_OF_LIST_OF_FILE);
    }
}

TEST_F(PictureArchive, EveryEntryInflatesToItsSizeAndCrcWithoutLocalExtraField) {
    ASSERT_EQ(unzGoToFirstFile(zip_), UNZ_OK);
    int entries = 0;
    std::vector<char> chunk(1 << 16);
    do {
        unz_file_info64 info{};
        char name[256] = {};
        ASSERT_EQ(unzGetCurrentFileInfo64(zip_, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0),
                  UNZ_OK);
        SCOPED_TRACE(name);
        ASSERT_EQ(unzOpenCurrentFile(zip_), UNZ_OK);
        // With a null buffer the call returns the size of the local extra field, and it needs the
        // entry to be open. The 36 bytes checked in the other test are in the central directory
        // only.
        EXPECT_EQ(unzGetLocalExtrafield(zip_, nullptr, 0), 0);
        uint64_t total = 0;
        uLong crc = crc32(0, nullptr, 0);
        int n;
        // A positive n is a count of bytes, 0 the end of the entry and a negative n an error. Both
        // of the last two end the loop, so n is checked after it.
        while ((n = unzReadCurrentFile(zip_, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
            total += n;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), n);
        }
        EXPECT_EQ(n, 0) << "inflate failed";
        EXPECT_EQ(total, info.uncompressed_size);
        EXPECT_EQ(crc, info.crc);
        // Read to the end, so minizip compares the CRC-32 itself.
        EXPECT_EQ(unzCloseCurrentFile(zip_), UNZ_OK);
        ++entries;
    } while (unzGoToNextFile(zip_) == UNZ_OK);
    // The loop stops at any result but UNZ_OK, an error included; the count shows whether it
    // stopped early.
    EXPECT_EQ(entries, 21);
}

TEST(PictureArchiveBytes, LocalHeadersRunBackToBackAndTheEndRecordEndsTheFile) {
    const auto zip = PayloadCatalogue::Get(PayloadId::PictureArchive).bytes;
    // 22 bytes is the end record without a comment. The check also keeps the unsigned subtraction
    // below from wrapping.
    ASSERT_GT(zip.size(), 22u);
    const size_t end = zip.size() - 22;
    EXPECT_EQ(Word(zip, end), 0x06054B50u);
    EXPECT_EQ(Half(zip, end + 4), 0u);   // this disk
    EXPECT_EQ(Half(zip, end + 6), 0u);   // directory disk
    EXPECT_EQ(Half(zip, end + 8), 21u);  // entries on this disk
    EXPECT_EQ(Half(zip, end + 10), 21u);
    EXPECT_EQ(Half(zip, end + 20), 0u);  // no comment
    const uint32_t directory_size = Word(zip, end + 12), directory = Word(zip, end + 16);
    // Widened to 64 bits so that the sum of two 32-bit fields cannot wrap round to a matching
    // value.
    EXPECT_EQ(uint64_t{directory} + directory_size, end) << "the directory does not reach the end record";

    size_t at = 0;
    for (const ReleasePicture& p : kReleasePictures) {
        SCOPED_TRACE(std::string(p.name));
        ASSERT_LE(at + 30, zip.size());
        ASSERT_EQ(Word(zip, at), 0x04034B50u);
        EXPECT_EQ(Half(zip, at + 4), 20u);
        EXPECT_EQ(Half(zip, at + 6), 0x0800u);
        EXPECT_EQ(Half(zip, at + 8), 8u);
        EXPECT_EQ(Word(zip, at + 22), p.size);
        const uint16_t name_length = Half(zip, at + 26);
        EXPECT_EQ(Half(zip, at + 28), 0u) << "local extra field";
        ASSERT_LE(at + 30 + name_length, zip.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(zip.data() + at + 30), name_length), p.name);
        // Steps over the 30 fixed bytes, the name and the compressed data, whose size is at offset
        // 18. The extra field has no part in the sum, as its length was checked to be 0.
        at += 30 + name_length + Word(zip, at + 18);
    }
    EXPECT_EQ(at, directory) << "something lies between the last entry and the central directory";
}

TEST(SceneArchives, ShareTheirHeaderAndFirstTablesAndDifferFromTheTableAt19330) {
    const auto translated = PayloadCatalogue::Get(PayloadId::TranslatedScene).bytes;
    const auto stock = PayloadCatalogue::Get(PayloadId::StockScene).bytes;
    ASSERT_GT(translated.size(), 19754u);
    ASSERT_GT(stock.size(), 19754u);
    // The first word equals the length of these words, 23 * 4 = 92 bytes. 19330 and 19754 come
    // back below as the bounds of the first difference.
    constexpr uint32_t kHeader[23] = {92,  92,    319, 2644,  319, 5196,  319, 11844, 126, 12852, 126, 13860,
                                      126, 17746, 53,  18170, 53,  19330, 53,  19754, 53,  1,     358};
    for (size_t k = 0; k < 23; ++k) {
        EXPECT_EQ(Word(translated, 4 * k), kHeader[k]) << "word " << k;
        EXPECT_EQ(Word(stock, 4 * k), kHeader[k]) << "word " << k;
    }
    // If one file were only the beginning of the other, this would give the shorter length, which
    // is above 19754, and the second check would fail.
    const auto first_difference =
        std::mismatch(translated.begin(), translated.end(), stock.begin(), stock.end()).first -
        translated.begin();
    EXPECT_GE(first_difference, 19330);
    EXPECT_LT(first_difference, 19754) << "the tables at 19330 are the same in both";
}

TEST(ConfigFiles, StartWithTheWordsZeroZeroTranslatedAndZeroOneStock) {
    const auto translated = PayloadCatalogue::Get(PayloadId::TranslatedConfig).bytes;
    const auto stock = PayloadCatalogue::Get(PayloadId::StockConfig).bytes;
    ASSERT_GE(translated.size(), 8u);
    ASSERT_GE(stock.size(), 8u);
    EXPECT_EQ(Word(translated, 0), 0u);
    EXPECT_EQ(Word(translated, 4), 0u);
    EXPECT_EQ(Word(stock, 0), 0u);
    EXPECT_EQ(Word(stock, 4), 1u);
}

}  // namespace
}  // namespace velmora
