// The progress bar of a whole install and uninstall: the share each step starts at, the pictures
// of the unpack in between, and 100 % once the procedure has gone through.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/owners.h"
#include "fake_ui.h"
#include "game_folder.h"
#include "installer/install.h"
#include "installer/uninstall.h"

namespace velmora::testing {
namespace {

// The bar as a procedure reported it: the share at which each step started (and the 100 % at
// the end), and the unpack's own reports apart, one as it starts, one per picture and one at
// its end.
struct Bar {
    std::vector<int> steps;
    std::vector<int> unpack;
};

Bar BarOf(const FakeUi& ui) {
    Bar bar;
    for (size_t i = 0; i < ui.percents.size(); ++i)
        (ui.statuses[i].starts_with(L"正在解压图片") ? bar.unpack : bar.steps).push_back(ui.percents[i]);
    return bar;
}

void ExpectUnpackBetween(const Bar& bar, int from, int to) {
    ASSERT_EQ(bar.unpack.size(), 23u) << "the start, 21 pictures and the end";
    EXPECT_EQ(bar.unpack.front(), from);
    EXPECT_EQ(bar.unpack.back(), to);
    EXPECT_TRUE(std::is_sorted(bar.unpack.begin(), bar.unpack.end()));
}

class ProgressTest : public ::testing::Test {
   protected:
    void SetUp() override {
        WriteText(game / L"Scene.pck", "the game's own scene archive");
        WriteText(game / L"Gameexe.dat", "the game's own configuration");
    }
    ComInitialization com;  // the shortcut is saved through COM, as in the program
    GameFolder desktop;
    GameFolder game;
};

TEST_F(ProgressTest, InstallReachesOneHundredInTenEqualSteps) {
    FakeUi ui;
    ASSERT_EQ(InstallTranslation(game.path(), desktop.path() + L"\\", ui), Outcome::Done);
    // check, delete reg.ini, data.bin, the launcher, scene, library, configuration, unpack,
    // settings file, read-back: ten steps; the pause between data.bin and the launcher is none.
    const Bar bar = BarOf(ui);
    EXPECT_EQ(bar.steps, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 80, 90, 100}));
    ExpectUnpackBetween(bar, 70, 80);
    EXPECT_EQ(ui.statuses.back(), L"正在检查写入的文件…");
}

TEST_F(ProgressTest, UninstallReachesOneHundredWithAndWithoutTheXp3Step) {
    struct Case {
        bool xp3;
        std::vector<int> steps;
        int unpackFrom, unpackTo;
    };
    // check, data.bin, library, scene, configuration, data2.bin written, unpack, data2.bin
    // deleted, read-back, [xp3], launcher.
    const Case cases[] = {
        {false, {0, 10, 20, 30, 40, 50, 70, 80, 90, 100}, 60, 70},
        {true, {0, 9, 18, 27, 36, 45, 63, 72, 81, 90, 100}, 54, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp3 ? "with patch.xp3" : "without patch.xp3");
        GameFolder folder;
        WriteText(folder / L"Scene.pck", "the game's own scene archive");
        FakeUi installUi;
        ASSERT_EQ(InstallTranslation(folder.path(), desktop.path() + L"\\", installUi), Outcome::Done);
        if (c.xp3) WriteText(folder / L"patch.xp3", "xp3");
        FakeUi ui;
        ASSERT_EQ(UninstallTranslation(folder.path(), ui), Outcome::Done);
        const Bar bar = BarOf(ui);
        EXPECT_EQ(bar.steps, c.steps);
        ExpectUnpackBetween(bar, c.unpackFrom, c.unpackTo);
        EXPECT_EQ(ui.statuses.back(), L"正在删除 mirelo_chs.exe…");
    }
}

// A step that fails leaves the bar where it was: 100 % means the procedure went through.
TEST_F(ProgressTest, StoppedInstallNeverShowsOneHundred) {
    ::CreateDirectoryW((game / L"SiglusEnginePatch.ini").c_str(), nullptr);
    FakeUi ui;
    InstallTranslation(game.path(), desktop.path() + L"\\", ui);
    ASSERT_FALSE(ui.percents.empty());
    EXPECT_LT(ui.percents.back(), 100);
}

}  // namespace
}  // namespace velmora::testing
