// The progress bar of whole installs and uninstalls: it only rises, it reaches 100 % once the
// procedure has gone through and only then, and a procedure that stops never shows 100 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/owners.h"
#include "fake_ui.h"
#include "game_folder.h"
#include "installer/archive_listing.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"

namespace velmora::testing {
namespace {

// A bar that went through: starts at 0, never falls, shows 100 % once, as its last report.
void ExpectRisesToOneHundred(const FakeUi& ui) {
    const std::vector<int>& p = ui.percents;
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end())) << ::testing::PrintToString(p);
    EXPECT_EQ(p.back(), 100);
    EXPECT_EQ(std::count(p.begin(), p.end(), 100), 1)
        << "100 % before the end: " << ::testing::PrintToString(p);
    // The unpack, the longest step, moves the bar picture by picture, not in one jump.
    std::vector<int> unpack;
    for (size_t i = 0; i < p.size(); ++i)
        if (ui.statuses[i].starts_with(L"正在解压图片")) unpack.push_back(p[i]);
    ASSERT_GT(unpack.size(), 2u);
    EXPECT_LT(unpack.front(), unpack.back());
}

class ProgressTest : public ::testing::Test {
   protected:
    void SetUp() override { PutTheGamesOwnFiles(game.Path()); }
    std::wstring Desktop() const { return desktop.Path() + L"\\"; }
    ComInitialization com;  // the shortcut is saved through COM, as in the program
    GameFolder desktop;
    GameFolder game;
};

TEST_F(ProgressTest, InstallRisesToOneHundred) {
    FakeUi ui;
    ASSERT_EQ(InstallTranslation(game.Path(), Desktop(), ui), Outcome::Done);
    ExpectRisesToOneHundred(ui);
}

TEST_F(ProgressTest, UninstallRisesToOneHundredWithAndWithoutTheXp3Step) {
    for (bool xp3 : {false, true}) {
        SCOPED_TRACE(xp3 ? "with patch.xp3" : "without patch.xp3");
        FakeUi installUi;
        ASSERT_EQ(InstallTranslation(game.Path(), Desktop(), installUi), Outcome::Done);
        if (xp3) WriteText(game / L"patch.xp3", "xp3");
        FakeUi ui;
        ASSERT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Done);
        ExpectRisesToOneHundred(ui);
    }
}

// A step that fails leaves the bar where it was: 100 % means the procedure went through.
// Each case puts a folder where a step must write a file, early, in the middle and last.
struct StopCase {
    const char* name;
    bool uninstall;
    const wchar_t* blocked;  // the file a folder stands in for from the first pause; null: a picture
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StoppedProcedure : public ProgressTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedProcedure, NeverShowsOneHundred) {
    const StopCase& c = GetParam();
    if (c.uninstall) {
        FakeUi installUi;
        ASSERT_EQ(InstallTranslation(game.Path(), Desktop(), installUi), Outcome::Done);
    }
    const std::vector<ArchiveMember> pictures =
        *ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
    auto middle = std::find_if(pictures.begin() + pictures.size() / 2, pictures.end(),
                               [](const ArchiveMember& m) { return !m.isDirectory; });
    ASSERT_NE(middle, pictures.end());
    const std::wstring blocked = c.blocked ? std::wstring(c.blocked) : L"g00\\" + middle->name;
    // After the check: put in at the procedure's first pause.
    FakeUi ui;
    bool placed = false;
    ui.onPause = [&](int) {
        if (std::exchange(placed, true)) return;
        ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
        const std::wstring path = game / blocked;
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
        ::CreateDirectoryW(path.c_str(), nullptr);
        ::CreateDirectoryW((path + L"\\inside").c_str(), nullptr);
    };
    const Outcome outcome =
        c.uninstall ? UninstallTranslation(game.Path(), ui) : InstallTranslation(game.Path(), Desktop(), ui);
    ASSERT_EQ(outcome, Outcome::Stopped);
    ASSERT_FALSE(ui.percents.empty());
    EXPECT_TRUE(std::is_sorted(ui.percents.begin(), ui.percents.end()));
    EXPECT_LT(*std::max_element(ui.percents.begin(), ui.percents.end()), 100)
        << ::testing::PrintToString(ui.percents);
}

const StopCase kStopCases[] = {
    {"InstallAtTheLauncher", false, L"mirelo_chs.exe"},        {"InstallAtAPicture", false, nullptr},
    {"InstallAtTheLastFile", false, L"SiglusEnginePatch.ini"}, {"UninstallAtAPicture", true, nullptr},
    {"UninstallAtItsLastStep", true, L"mirelo_chs.exe"},
};
INSTANTIATE_TEST_SUITE_P(Steps, StoppedProcedure, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
