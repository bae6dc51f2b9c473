// The progress bar of whole installs and uninstalls: it only rises, it reaches 100 % once the
// procedure has gone through and only then, and a procedure that stops never shows 100 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/owners.h"
#include "fake_ui.h"
#include "installer/archive_listing.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "installer/unpack.h"
#include "payload/catalogue.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"
#include "tests/unit/own_files.h"
#include "zip_fixture.h"

namespace velmora::testing {
namespace {

using support::FileExists;
using support::GameFolder;
using support::WriteBytes;
using support::WriteText;

bool IsUnpackStatus(const std::wstring& status) { return status.starts_with(L"正在解压图片"); }
// A fixed pause says that it waits: it is no step of the bar.
bool IsPauseStatus(const std::wstring& status) { return status.starts_with(L"请稍候 "); }

// The status line each step of a procedure begins with, in its order, as the player reads it: the
// check before changing, then each step that reports (the fixed pauses say that they wait, and
// are no steps of the bar). The unpack's lines count the pictures: 21 in the archive.
const std::vector<std::wstring> kInstallSteps = {
    L"正在检查游戏目录…",
    L"正在删除 reg.ini…",
    L"正在删除 data2.bin…",
    L"正在写入 data.bin…",
    L"正在写入 mirelo_chs.exe…",
    L"正在写入 Scene.pck…",
    L"正在写入 SiglusUniversalPatch.dll…",
    L"正在写入 Gameexe.dat…",
    L"正在解压图片 0/21…",
    L"正在写入 SiglusEnginePatch.ini…",
    L"正在检查写入的文件…",
};
// The launcher goes last, and with it patch.xp3 just before it when the game folder has one.
std::vector<std::wstring> UninstallSteps(bool xp3) {
    std::vector<std::wstring> lines = {
        L"正在检查游戏目录…",   L"正在删除 data.bin…",    L"正在删除 SiglusUniversalPatch.dll…",
        L"正在写入 Scene.pck…", L"正在写入 Gameexe.dat…", L"正在写入 data2.bin…",
        L"正在解压图片 0/21…",  L"正在删除 data2.bin…",   L"正在检查写入的文件…",
    };
    if (xp3) lines.push_back(L"正在删除 patch.xp3…");
    lines.push_back(L"正在删除 mirelo_chs.exe…");
    return lines;
}

// Each step begins at its equal share of the bar: the i-th of n steps at i * 100 / n. A step
// begins where the status line changes to another step's; the unpack's lines, which count the
// pictures, are one step.
void ExpectEachStepBeginsAtItsShare(const FakeUi& ui, const std::vector<std::wstring>& expected) {
    std::vector<int> begins;
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < ui.statuses.size(); ++i) {
        if (IsPauseStatus(ui.statuses[i])) continue;
        const bool sameStep =
            i > 0 && (ui.statuses[i] == ui.statuses[i - 1] ||
                      (IsUnpackStatus(ui.statuses[i]) && IsUnpackStatus(ui.statuses[i - 1])));
        if (!sameStep) {
            begins.push_back(ui.percents[i]);
            lines.push_back(ui.statuses[i]);
        }
    }
    EXPECT_EQ(lines, expected) << "the steps shown are not the procedure's";
    const int steps = static_cast<int>(begins.size());
    for (int i = 0; i < steps; ++i)
        EXPECT_EQ(begins[static_cast<size_t>(i)], i * 100 / steps)
            << "step " << i << " of " << steps << ": " << ::testing::PrintToString(ui.percents);
}

// A bar that went through: starts at 0, never falls, shows 100 % once, as its last report.
void ExpectRisesToOneHundred(const FakeUi& ui, const std::vector<std::wstring>& steps) {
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
        if (IsUnpackStatus(ui.statuses[i])) unpack.push_back(p[i]);
    ASSERT_GT(unpack.size(), 2u);
    EXPECT_LT(unpack.front(), unpack.back());
    ExpectEachStepBeginsAtItsShare(ui, steps);
}

class ProgressTest : public ::testing::Test {
   protected:
    void SetUp() override { PutTheGamesOwnFiles(game.Path()); }
    std::wstring Desktop() const { return desktop.Path() + L"\\"; }
    ComInitialization com;  // the shortcut is saved through COM, as in the program
    GameFolder desktop;
    GameFolder game;
};

// During each fixed pause the status line says that the program waits, and for how long, rather
// than naming the step before it (the uninstall's 5 seconds showed "正在解压图片 21/21…").
void ExpectEachPauseSaysItWaits(FakeUi& ui) {
    ui.onPause = [&ui](int milliseconds) {
        ASSERT_FALSE(ui.statuses.empty());
        EXPECT_EQ(ui.statuses.back(), L"请稍候 " + std::to_wstring(milliseconds / 1000) + L" 秒…");
        // The bar keeps the share of the step before.
        ASSERT_GE(ui.percents.size(), 2u);
        EXPECT_EQ(ui.percents.back(), ui.percents[ui.percents.size() - 2]);
    };
}

TEST_F(ProgressTest, InstallRisesToOneHundred) {
    FakeUi ui;
    ExpectEachPauseSaysItWaits(ui);
    ASSERT_EQ(InstallTranslation(game.Path(), Desktop(), ui), Outcome::Done);
    ExpectRisesToOneHundred(ui, kInstallSteps);
}

TEST_F(ProgressTest, UninstallRisesToOneHundredWithAndWithoutTheXp3Step) {
    for (bool xp3 : {false, true}) {
        SCOPED_TRACE(xp3 ? "with patch.xp3" : "without patch.xp3");
        FakeUi installUi;
        ASSERT_EQ(InstallTranslation(game.Path(), Desktop(), installUi), Outcome::Done);
        if (xp3) WriteText(game / L"patch.xp3", "xp3");
        FakeUi ui;
        ExpectEachPauseSaysItWaits(ui);
        ASSERT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Done);
        EXPECT_EQ(ui.pauses, (std::vector<int>{1000, 5000}));
        ExpectRisesToOneHundred(ui, UninstallSteps(xp3));
    }
}

// An archive of more entries than the bar has percents: the first picture's share rounds to 0 %,
// and many share a percent. The unpack still reports as it goes, never back, and ends at 100.
TEST_F(ProgressTest, AnArchiveOfManyEntriesMovesTheBarWithinItsStep) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 130; ++i)
        entries.push_back(
            {.name = "many_" + std::to_string(i) + ".txt", .data = "entry " + std::to_string(i)});
    const std::string many = BuildZip(entries);
    GameFolder scratch;
    WriteBytes(scratch / L"pictures.zip", std::as_bytes(std::span(many)));

    std::vector<int> percents;
    ASSERT_TRUE(
        UnpackFile(scratch / L"pictures.zip", scratch / L"g00", [&](int p) { percents.push_back(p); }).ok());

    EXPECT_TRUE(FileExists(scratch / L"g00\\many_129.txt"));
    ASSERT_GT(percents.size(), 100u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// A step that fails leaves the bar where it was: 100 % means the procedure went through.
// Each case puts a folder where a step must write a file, early, in the middle and last.
struct StopCase {
    const char* name;
    bool uninstall;
    const wchar_t* blocked;  // the file a folder stands in for from the first pause; null: a picture
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StoppedProcedure : public ProgressTest, public ::testing::WithParamInterface<StopCase> {
   protected:
    ShortHeldFileWait shortWait;  // its files stay held past the wait
};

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
