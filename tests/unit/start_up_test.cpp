// Start-up arithmetic: the run directory from the program path, the current directory given to
// Windows, and the centred window position.
#include "app/start_up.h"

#include <gtest/gtest.h>

#include "installer/run_directory.h"

namespace velmora {
namespace {

TEST(DirectoryOfPath, EverythingBeforeTheLastBackslash) {
    struct Case {
        std::wstring_view path;
        std::wstring_view directory;
    };
    const Case cases[] = {
        {L"D:\\Games\\Velmora\\VelmoraPatch.exe", L"D:\\Games\\Velmora"},
        {L"D:\\x.exe", L"D:"},  // a drive root leaves the bare drive
        {L"C:\\游戏\\维尔莫拉 汉化\\补丁.exe", L"C:\\游戏\\维尔莫拉 汉化"},
        // Started by a path past MAX_PATH, the program is given its own path with this prefix;
        // the game's files are then named below it the same way.
        {L"\\\\?\\D:\\Games\\Velmora\\VelmoraPatch.exe", L"\\\\?\\D:\\Games\\Velmora"},
        // A dot in a folder and none in the name: the split is at the backslash, not a dot.
        {L"D:\\Velmora v1.0\\VelmoraPatch", L"D:\\Velmora v1.0"},
        {L"\\\\server\\share\\patch.exe", L"\\\\server\\share"},
        {L"patch.exe", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectoryOfPath(c.path), c.directory) << c.path.data();
}

TEST(CurrentDirectoryPath, DriveRootGetsItsBackslashBack) {
    EXPECT_EQ(CurrentDirectoryPath(L"D:"), L"D:\\");
    EXPECT_EQ(CurrentDirectoryPath(L"D:\\Games\\Velmora"), L"D:\\Games\\Velmora");
    EXPECT_EQ(CurrentDirectoryPath(L"\\\\server\\share"), L"\\\\server\\share");
}

TEST(CentredWindowPosition, TruncatesTowardZeroAndIsNotClamped) {
    struct Case {
        int screenWidth, screenHeight;
        int windowWidth, windowHeight;
        WindowPosition expected;
    };
    const Case cases[] = {
        {1024, 768, 794, 473, {115, 147}},
        {640, 480, 794, 473, {-77, 3}},   // partly off the screen, and left there
        {795, 474, 794, 473, {0, 0}},     // 1/2 truncates
        {793, 472, 794, 473, {0, 0}},     // -1/2 truncates toward zero, not down to -1
        {639, 471, 794, 473, {-77, -1}},  // -155/2 and -2/2
        // A window wider than the screen (the 150 % one, were it not fitted to the work area).
        {1024, 768, 1188, 706, {-82, 31}},
        {1920, 1080, 1188, 706, {366, 187}},
    };
    for (const Case& c : cases) {
        const WindowPosition at =
            CentredWindowPosition(c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight);
        EXPECT_EQ(at.left, c.expected.left) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(at.top, c.expected.top) << c.screenWidth << "x" << c.screenHeight;
    }
}

}  // namespace
}  // namespace velmora
