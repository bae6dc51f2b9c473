// Path text (roots, folder parts, bare names, joining) as tables, and the folder operations on a
// real disk.
#include "base/path.h"

#include <gtest/gtest.h>

#include "base/folders.h"
#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using velmora::support::FolderExists;
using velmora::support::GameFolder;
using velmora::support::WriteText;

// Narrows each character on its own, enough for the ASCII paths in the tables, and it feeds
// failure messages only. The quotes keep an empty path visible there.
std::string Shown(std::wstring_view path) { return "\"" + std::string(path.begin(), path.end()) + "\""; }

TEST(PathText, RootFolderPartAndBareName) {
    const struct {
        std::wstring_view path;
        std::wstring_view root;  // the first RootLength characters
        std::wstring_view folderPrefix;
        std::wstring_view bareName;
        bool bareDrive;
    } cases[] = {
        {L"", L"", L"", L"", false},
        {L"D:", L"D:", L"D:", L"D:", true},
        {L"D:\\", L"D:\\", L"D:\\", L"", false},
        {L"D:x.exe", L"D:", L"D:", L"D:x.exe", false},  // relative to the current folder on D:
        {L"D:\\Games\\Velmora\\", L"D:\\", L"D:\\Games\\Velmora\\", L"", false},
        {L"D:\\Games\\Velmora\\patch.exe", L"D:\\", L"D:\\Games\\Velmora\\", L"patch.exe", false},
        {L"\\", L"\\", L"\\", L"", false},
        {L"\\x", L"\\", L"\\", L"x", false},
        {L"g00\\a.g00", L"", L"g00\\", L"a.g00", false},
        {L"g00/a.g00", L"", L"g00/", L"g00/a.g00", false},
        {L"\\\\server\\share", L"\\\\server\\share", L"\\\\server\\", L"share", false},
        {L"\\\\server\\share\\", L"\\\\server\\share\\", L"\\\\server\\share\\", L"", false},
        {L"\\\\server\\share\\dir\\f", L"\\\\server\\share\\", L"\\\\server\\share\\dir\\", L"f", false},
        {L"\\\\?\\C:\\", L"\\\\?\\C:\\", L"\\\\?\\C:\\", L"", false},
        {L"\\\\?\\C:\\dir\\f", L"\\\\?\\C:\\", L"\\\\?\\C:\\dir\\", L"f", false},
        {L"\\\\?\\UNC\\server\\share\\", L"\\\\?\\UNC\\server\\share\\", L"\\\\?\\UNC\\server\\share\\", L"",
         false},
        {L"\\\\?\\UNC\\server\\share\\dir\\f", L"\\\\?\\UNC\\server\\share\\",
         L"\\\\?\\UNC\\server\\share\\dir\\", L"f", false},
        {L"\\\\?\\UNC\\server", L"\\\\?\\UNC\\server", L"\\\\?\\UNC\\", L"server", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path.substr(0, RootLength(c.path)), c.root) << Shown(c.path);
        EXPECT_EQ(FolderPrefix(c.path), c.folderPrefix) << Shown(c.path);
        EXPECT_EQ(BareName(c.path), c.bareName) << Shown(c.path);
        EXPECT_EQ(IsBareDrive(c.path), c.bareDrive) << Shown(c.path);
    }
}

// One backslash results whether the folder ends with one, the name begins with one, both or
// neither. An empty folder adds none, so x stays x rather than becoming a path from the root.
TEST(PathText, JoiningPutsOneBackslashBetween) {
    const struct {
        std::wstring_view folder;
        std::wstring_view name;
        std::wstring_view joined;
    } cases[] = {
        {L"D:\\Games\\Velmora", L"g00", L"D:\\Games\\Velmora\\g00"},
        {L"D:\\Games\\Velmora\\", L"g00", L"D:\\Games\\Velmora\\g00"},
        {L"D:", L"Scene.pck", L"D:\\Scene.pck"},  // the run directory at a drive root
        // A name of the game folder's own, which begins with a backslash.
        {L"D:\\Games\\Velmora", L"\\g00", L"D:\\Games\\Velmora\\g00"},
        {L"D:\\Games\\Velmora\\", L"\\g00", L"D:\\Games\\Velmora\\g00"},
        {L"D:", L"\\g00", L"D:\\g00"},
        {L"D:\\Games\\Velmora", L"\\", L"D:\\Games\\Velmora\\"},
        {L"", L"\\g00", L"\\g00"},
        {L"\\\\server\\share", L"x", L"\\\\server\\share\\x"},
        {L"", L"x", L"x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << Shown(c.folder);
        // Joining an empty name must do just what adding the trailing backslash does, so the two
        // functions are held to the same rule for every folder here.
        EXPECT_EQ(WithTrailingBackslash(c.folder), JoinPath(c.folder, L"")) << Shown(c.folder);
    }
}

// A file on the way does not count as a folder: both file.txt and file.txt\below lead up to the
// game folder. When no part of the path is left to try, the answer is empty, as for the relative
// name.
TEST(Folders, NearestExistingFolderWalksUpToOneThatIsThere) {
    GameFolder game;
    WriteText(game / L"file.txt", "a file, not a folder");
    const struct {
        // These rows are joined at run time from the test folder's path, so they own their text
        // instead of viewing literals as the tables above do.
        std::wstring path;
        std::wstring nearest;
    } cases[] = {
        {game.Path(), game.Path()},
        {game / L"missing", game.Path()},
        {game / L"missing\\deeper\\still", game.Path()},
        {game / L"file.txt", game.Path()},
        {game / L"file.txt\\below", game.Path()},
        {L"", L""},
        {L"relative-and-missing", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(NearestExistingFolder(c.path), c.nearest) << Shown(c.path);
}

TEST(Folders, CreateDirectoriesMakesEveryMissingFolderOrNamesTheOneItCouldNot) {
    GameFolder game;
    WriteText(game / L"file.txt", "a file, not a folder");
    const struct {
        std::wstring path;
        // When a file blocks the way this is the file itself, not the folder wanted below it.
        std::wstring failedAt;  // empty: made
    } cases[] = {
        {game / L"a\\b\\c", L""},
        {game / L"a\\b\\d\\", L""},
        {game.Path(), L""},
        {game / L"file.txt\\sub", game / L"file.txt"},
    };
    // The rows run in order on one disk folder: the first makes a\b\c, so the second finds a\b
    // there and has only d to add, given with a trailing backslash. A folder that already exists
    // counts as made.
    for (const auto& c : cases) {
        const Status made = CreateDirectories(c.path);
        EXPECT_EQ(made.ok(), c.failedAt.empty()) << Shown(c.path);
        // The failure is read only when there is one; a success is checked on the disk instead.
        if (made.ok()) {
            EXPECT_TRUE(FolderExists(c.path)) << Shown(c.path);
        } else {
            EXPECT_EQ(made.failure().path, c.failedAt) << Shown(c.path);
            EXPECT_NE(made.failure().code, 0u) << Shown(c.path);
        }
    }
}

}  // namespace
}  // namespace velmora
