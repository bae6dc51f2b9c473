// WriteFileBytes: the target ends as exactly the new bytes or stays as it was, and no temporary file is left.
#include "installer/file_writer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/owners.h"
#include "base/path.h"
#include "installer/disk_door.h"
#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using velmora::support::Attributes;
using velmora::support::GameFolder;
using velmora::support::ReadBytes;
using velmora::support::Snapshot;
using velmora::support::WriteText;

// The door writes a name in a folder it holds open; the tests name the file by its path.
Result<bool> WriteFileBytes(const std::wstring& path, std::initializer_list<ByteBlock> blocks) {
    if (path.empty()) return velmora::WriteFileBytes(OpenFolder(), L"", blocks);
    // A folder that is not there is a path not found, as the system says of a file created in one.
    const Result<OpenFolder> folder = OpenFolder::Open(DirectoryOfPath(path));
    if (!folder)
        return Status::Failed(
            path, IsNotFound(folder.failure().code) ? ERROR_PATH_NOT_FOUND : folder.failure().code);
    return velmora::WriteFileBytes(*folder, BareName(path), blocks);
}

// Runs WriteFileBytes against real folders and judges it by its returned Status and by what the
// folder holds afterwards. Block and Text carry table strings to bytes and back, and WriteBlocks
// joins the table to the call. Successful writes must leave one file with the expected bytes,
// while refused ones must leave a Snapshot equal to the one taken before the call. Block only
// borrows the string's bytes, so the string has to outlive the write.
ByteBlock Block(const std::string& text) { return std::as_bytes(std::span(text.data(), text.size())); }

// The length is passed along, so zero bytes in the file survive into the comparison instead of
// ending the string.
std::string Text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// WriteFileBytes takes its blocks as an initializer list, so the table's blocks are spread here.
Result<bool> WriteBlocks(const std::wstring& path, const std::vector<std::string>& blocks) {
    switch (blocks.size()) {
        case 1: return WriteFileBytes(path, {Block(blocks[0])});
        case 3: return WriteFileBytes(path, {Block(blocks[0]), Block(blocks[1]), Block(blocks[2])});
    }
    ADD_FAILURE() << "the table has " << blocks.size() << " blocks; add a case";
    return Status::Failed(path, ERROR_INVALID_PARAMETER);
}

// Only these three bits are checked, because Windows may set others, such as the archive bit, on
// an ordinary new file.
constexpr DWORD kNotNormal = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

struct WriteCase {
    const char* label;
    const char* existing;  // nullptr: no file before
    std::vector<std::string> blocks;
    std::string expected;
};

TEST(WriteFileBytes, LeavesExactlyTheBlocksAndNoTemporaryFile) {
    const std::string binary("\0\x01\xFFPK", 5);
    const WriteCase cases[] = {
        {"new file", nullptr, {binary}, binary},
        {"longer old file replaced", "old contents, longer than the new ones", {"new"}, "new"},
        {"blocks in order, empty one skipped", nullptr, {"Scene", "", ".pck"}, "Scene.pck"},
        {"single empty block", "old contents", {""}, ""},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder folder;
        const std::wstring path = folder / L"Scene.pck";
        if (c.existing) WriteText(path, c.existing);

        const Result<bool> written = WriteBlocks(path, c.blocks);

        ASSERT_TRUE(written.ok()) << "error " << written.failure().code;
        // The journal tells an added file from a replaced one by this.
        EXPECT_EQ(*written, c.existing != nullptr) << "whether a file was replaced";
        EXPECT_EQ(Text(ReadBytes(path)), c.expected);
        EXPECT_EQ(Attributes(path) & kNotNormal, 0u);
        const auto after = Snapshot(folder.Path());
        ASSERT_EQ(after.size(), 1u) << "a temporary file was left beside the target";
        EXPECT_EQ(after.begin()->first, L"Scene.pck");
    }
}

TEST(WriteFileBytes, EmptyPathIsAnInvalidName) {
    const Result<bool> written = WriteFileBytes(L"", {Block("x")});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().code, static_cast<DWORD>(ERROR_INVALID_NAME));
}

// One obstacle to writing, with the error expected from it. The obstacle is made before the first
// snapshot, so it counts as part of the unchanged folder.
struct RefusedCase {
    const char* label;
    std::function<std::wstring(const GameFolder&)> prepare;  // makes the obstacle, returns the target
    bool holdOpen;                                           // the test keeps the target open, share 0
    DWORD code;                                              // 0: any failure code but 0
};

TEST(WriteFileBytes, RefusedWritesLeaveTheFolderAsItWas) {
    const RefusedCase cases[] = {
        {"read-only target",
         [](const GameFolder& f) {
             WriteText(f / L"Scene.pck", "old scene");
             ::SetFileAttributesW((f / L"Scene.pck").c_str(), FILE_ATTRIBUTE_READONLY);
             return f / L"Scene.pck";
         },
         false, ERROR_ACCESS_DENIED},
        {"folder at the target",
         [](const GameFolder& f) {
             ::CreateDirectoryW((f / L"Scene.pck").c_str(), nullptr);
             return f / L"Scene.pck";
         },
         false, ERROR_ACCESS_DENIED},
        // Windows says ERROR_SHARING_VIOLATION, Wine ERROR_ACCESS_DENIED: the rename is refused.
        {"target held open without sharing",
         [](const GameFolder& f) {
             WriteText(f / L"mirelo_chs.exe", "running launcher");
             return f / L"mirelo_chs.exe";
         },
         true, 0},
        {"missing folder", [](const GameFolder& f) { return f / L"missing\\Scene.pck"; }, false,
         ERROR_PATH_NOT_FOUND},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.label);
        GameFolder folder;
        const std::wstring path = c.prepare(folder);
        const auto before = Snapshot(folder.Path());
        UniqueFile holder;
        if (c.holdOpen) {
            holder.Reset(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder);
        }

        const Result<bool> written = WriteFileBytes(path, {Block("new bytes")});

        holder.Reset();
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.failure().path, path);
        if (c.code) {
            EXPECT_EQ(written.failure().code, c.code);
        } else {
            EXPECT_NE(written.failure().code, 0u);
        }
        EXPECT_EQ(Snapshot(folder.Path()), before) << "the folder changed, or a temporary file was left";
    }
}

// Drive S: is a 4 MiB RAM disk under Wine when the tests run as root (scripts/wine-env.sh).
TEST(WriteFileBytes, FullDiskFailsAndKeepsTheOldFile) {
    ULARGE_INTEGER total{};
    if (!::GetDiskFreeSpaceExW(L"S:\\", nullptr, &total, nullptr) || total.QuadPart >= (8u << 20))
        GTEST_SKIP() << "drive S: is not the small RAM disk (it is mounted only when the tests run as root)";
    GameFolder folder(L"S:\\", L"full");
    const std::wstring path = folder / L"Scene.pck";
    WriteText(path, "old scene");
    const auto before = Snapshot(folder.Path());
    const std::vector<std::byte> tooBig(6u << 20, std::byte{0x5A});

    const Result<bool> written = WriteFileBytes(path, {tooBig});

    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().path, path);
    EXPECT_EQ(written.failure().code, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(Snapshot(folder.Path()), before) << "the old file changed, or the temporary file was left";
}

}  // namespace
}  // namespace velmora
