// ReadBackFiles: real files read back on several threads, each reading in its own slot.
#include "installer/read_back.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/owners.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using velmora::support::Crc32;
using velmora::support::GameFolder;
using velmora::support::WriteBytes;

// Bytes that differ from file to file and from piece to piece of the reader's buffer, so a
// reading put in another file's slot, or a piece summed twice, shows.
std::vector<std::byte> Pattern(size_t size, int seed) {
    std::vector<std::byte> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::byte>((i * 131 + i / 4099 + seed * 7) & 0xFF);
    return bytes;
}

// Sizes around the reader's piece and around four of them, an empty file, and one of many pieces.
constexpr size_t kPiece = 64u << 10;  // what read_back.cpp reads at a time
constexpr size_t kSizes[] = {
    0, 1, 4096, kPiece - 1, kPiece, kPiece + 1, 4 * kPiece - 1, 4 * kPiece, 4 * kPiece + 1, 3u << 20};

TEST(ReadBackFiles, GivesEachFileItsOwnSizeAndCrcInTheOrderAsked) {
    GameFolder folder;
    struct Case {
        size_t files;
        int readers;
    };
    // Fewer files than readers, as many, and many more.
    for (const Case c : {Case{0, kReadBackReaders}, Case{1, kReadBackReaders}, Case{2, 2}, Case{3, 4},
                         Case{29, kReadBackReaders}, Case{29, 1}, Case{29, 4}}) {
        std::vector<std::wstring> paths;
        std::vector<std::vector<std::byte>> contents;
        for (size_t i = 0; i < c.files; ++i) {
            contents.push_back(Pattern(kSizes[i % std::size(kSizes)], static_cast<int>(i)));
            paths.push_back(folder / (std::to_wstring(c.files) + L"-" + std::to_wstring(c.readers) + L"-" +
                                      std::to_wstring(i) + L".bin"));
            WriteBytes(paths.back(), contents.back());
        }
        const std::vector<Result<FileSum>> readings = ReadBackFiles(paths, c.readers);
        ASSERT_EQ(readings.size(), c.files);
        for (size_t i = 0; i < c.files; ++i) {
            SCOPED_TRACE(::testing::Message()
                         << c.files << " files, " << c.readers << " readers, file " << i);
            ASSERT_TRUE(readings[i]);
            EXPECT_EQ(readings[i]->size, contents[i].size());
            EXPECT_EQ(readings[i]->crc32, Crc32(contents[i]));
        }
    }
}

TEST(ReadBackFiles, NamesTheFileAndReasonOfEachThatCannotBeOpened) {
    GameFolder folder;
    const std::wstring good = folder / L"good.bin", missing = folder / L"missing.bin",
                       held = folder / L"held.bin", noFolder = folder / L"gone\\file.bin";
    const std::vector<std::byte> bytes = Pattern(70000, 3);
    WriteBytes(good, bytes);
    WriteBytes(held, bytes);
    // Held open by another program that shares nothing.
    UniqueFile holder(
        ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);

    struct Case {
        std::wstring path;
        DWORD code;  // 0: read well
    };
    const Case cases[] = {{missing, ERROR_FILE_NOT_FOUND},
                          {good, 0},
                          {held, ERROR_SHARING_VIOLATION},
                          {noFolder, ERROR_PATH_NOT_FOUND},
                          {good, 0}};
    std::vector<std::wstring> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    const std::vector<Result<FileSum>> readings = ReadBackFiles(paths);
    ASSERT_EQ(readings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(::testing::Message() << "file " << i);
        if (cases[i].code == 0) {
            ASSERT_TRUE(readings[i]);
            EXPECT_EQ(readings[i]->size, bytes.size());
            EXPECT_EQ(readings[i]->crc32, Crc32(bytes));
            continue;
        }
        ASSERT_FALSE(readings[i]);
        EXPECT_EQ(readings[i].failure().path, cases[i].path);
        EXPECT_EQ(readings[i].failure().code, cases[i].code);
    }
}

}  // namespace
}  // namespace velmora
