// Files another program holds for a moment: the waits between tries, and the procedures that wait
// for such a file instead of stopping at it.
#include "installer/held_file.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>

#include "fake_ui.h"
#include "installer/archive_listing.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"
#include "tests/support/game_folder.h"
#include "tests/support/scanner_run.h"
#include "tests/support/text.h"
#include "tests/support/wine_side.h"
#include "tests/unit/own_files.h"

namespace velmora::testing {
namespace {

using support::BriefHold;
using support::FileExists;
using support::GameFolder;
using support::WriteText;

TEST(NextHeldFileWait, GrowsToHalfASecondAndStopsAtTheLimit) {
    struct Case {
        int waited, next;
    } const cases[] = {
        {0, 25},    {25, 50},    {75, 100},   {175, 200}, {375, 400},
        {775, 500}, {1275, 500}, {4775, 225}, {5000, 0},  {6000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextHeldFileWait(c.waited), c.next) << "after " << c.waited << " ms";
    // Walked from the start, the waits add up to the limit exactly.
    int waited = 0;
    for (int next; (next = NextHeldFileWait(waited)) > 0;) waited += next;
    EXPECT_EQ(waited, 5000);
}

// The limit the tests lower (ShortHeldFileWait) is the one the waits keep to, and is put back.
TEST(NextHeldFileWait, KeepsToALoweredLimit) {
    {
        ShortHeldFileWait shortWait;
        EXPECT_EQ(NextHeldFileWait(175), 25);
        EXPECT_EQ(NextHeldFileWait(200), 0);
    }
    EXPECT_EQ(HeldFileWaitLimit(), 5000);
    EXPECT_EQ(NextHeldFileWait(175), 200);
}

TEST(RetryWhileHeld, TriesAgainOnlyWhileTheFailureIsAHold) {
    struct Case {
        const char* name;
        DWORD code;
        Cause met;  // the cause the operation's failure carries
        bool deniedMeansHeld;
        int failures;  // tries that fail before one succeeds
        int tries;     // tries made
        bool ok;
        Cause told;  // the cause of the failure returned, when it fails
    } const cases[] = {
        {"SharingViolationLetGo", ERROR_SHARING_VIOLATION, Cause::Windows, false, 3, 4, true, Cause::Windows},
        {"LockViolationLetGo", ERROR_LOCK_VIOLATION, Cause::Windows, false, 1, 2, true, Cause::Windows},
        {"AccessDeniedOnAWritableFile", ERROR_ACCESS_DENIED, Cause::Windows, true, 2, 3, true,
         Cause::Windows},
        {"AccessDeniedIsTheAnswer", ERROR_ACCESS_DENIED, Cause::Windows, false, 2, 1, false, Cause::Windows},
        {"NotFoundIsTheAnswer", ERROR_FILE_NOT_FOUND, Cause::NotFound, true, 2, 1, false, Cause::NotFound},
        {"HeldPastTheLimit", ERROR_SHARING_VIOLATION, Cause::Windows, false, 1000, 15, false, Cause::Held},
        {"DeniedPastTheLimit", ERROR_ACCESS_DENIED, Cause::Windows, true, 1000, 15, false, Cause::Held},
        // A delete Windows answered while the name stayed is waited for like a hold, and stays
        // what it is once the wait is used up.
        {"AnsweredButNotDoneLetGo", ERROR_DELETE_PENDING, Cause::NotDone, false, 2, 3, true, Cause::Windows},
        {"AnsweredButNotDonePastTheLimit", ERROR_DELETE_PENDING, Cause::NotDone, false, 1000, 15, false,
         Cause::NotDone},
    };
    for (const Case& c : cases) {
        int tries = 0;
        std::vector<int> waits;
        const Status result = RetryWhileHeld(
            [&] {
                return ++tries > c.failures ? Status::Ok() : Status::Failed(L"C:\\held.txt", c.code, c.met);
            },
            [&](const std::wstring& path, int ms) {
                EXPECT_EQ(path, L"C:\\held.txt");
                waits.push_back(ms);
            },
            c.deniedMeansHeld);
        EXPECT_EQ(result.ok(), c.ok) << c.name;
        EXPECT_EQ(tries, c.tries) << c.name;
        EXPECT_EQ(waits.size(), static_cast<size_t>(tries - 1)) << c.name;
        if (!c.ok && tries > 1) {
            EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0), kHeldFileWaitLimit) << c.name;
            EXPECT_EQ(result.failure().code, c.code) << c.name;
            EXPECT_EQ(result.failure().heldMs, kHeldFileWaitLimit) << c.name;
        }
        if (!c.ok) {
            EXPECT_EQ(result.cause(), c.told) << c.name;
        }
    }
    // Without a way to wait there is one try, and a hold is told as one.
    int tries = 0;
    const Status once =
        RetryWhileHeld([&] { return ++tries, Status::Failed(L"x", ERROR_SHARING_VIOLATION); }, {}, true);
    EXPECT_FALSE(once);
    EXPECT_EQ(once.cause(), Cause::Held);
    EXPECT_EQ(tries, 1);
}

// A file held the way a real-time scanner holds it (no FILE_SHARE_DELETE, or no sharing at all
// where the procedure opens it) from the start of a step, and let go after a moment: the install
// waits for it, says so on the status line, and completes.
struct MomentaryHold {
    const char* name;
    const wchar_t* status;  // the step at whose start the hold begins
    const wchar_t* file;    // in the game folder
    DWORD share;
    bool olderPicture;  // the file is a picture that is there before the install
};

const MomentaryHold kMomentaryHolds[] = {
    {"CheckBeforeChanging", L"正在检查游戏目录…", L"Gameexe.dat", 0, false},
    {"DeleteOfTheRegistration", L"正在删除 reg.ini…", L"reg.ini", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
    {"MoveOverTheSceneArchive", L"正在写入 Scene.pck…", L"Scene.pck", FILE_SHARE_READ | FILE_SHARE_WRITE,
     false},
    {"MoveOfAPictureOnTheFlushWorker", L"正在解压图片 0/", nullptr, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    {"CheckAfterWriting", L"正在检查写入的文件…", L"SiglusUniversalPatch.dll", 0, false},
};

class MomentaryHoldTest : public ::testing::TestWithParam<MomentaryHold> {
   protected:
    ComInitialization com;
    GameFolder game;
    GameFolder desktop{L"", L"desktop"};
    FakeUi ui;
};

TEST_P(MomentaryHoldTest, IsWaitedForAndTheInstallCompletes) {
    const MomentaryHold& c = GetParam();
    ui.desktop = desktop.Path() + L"\\";
    PutTheGamesOwnFiles(game.Path());
    WriteText(game / L"reg.ini", "[reg]");
    std::wstring name = c.file ? c.file : L"";
    if (c.olderPicture) {
        const auto pictures = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
        ASSERT_TRUE(pictures.ok());
        name = L"g00\\" + pictures->front().name;
        ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
        WriteText(game / name, "an older picture");
    }
    std::optional<BriefHold> hold;
    ui.onProgress = [&](const std::wstring& status) {
        if (!hold && status.starts_with(c.status)) {
            // The file may not be there yet at the start of its step: it is written first.
            if (!FileExists(game / name)) WriteText(game / name, "about to be replaced");
            hold.emplace(game / name, 600, c.share);
        }
    };
    EXPECT_EQ(InstallTranslation(game.Path(), ui.desktop, ui), Outcome::Done);
    ASSERT_TRUE(hold.has_value() && hold->held()) << "the step was not reached";
    hold.reset();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, L"成功啦") << support::Utf8(ui.messages[0].text);
    ASSERT_FALSE(ui.heldWaits.empty()) << "nothing waited: the hold did not stand in the way";
    const std::wstring bare = name.substr(name.rfind(L'\\') + 1);
    const std::wstring waiting = L"正在等待其他程序释放 " + bare + L"…";
    for (const auto& w : ui.heldWaits) EXPECT_EQ(w.status, waiting) << support::Utf8(w.status);
    int waited = 0;
    for (const auto& w : ui.heldWaits) waited += w.milliseconds;
    EXPECT_LT(waited, kHeldFileWaitLimit);
    // After the wait the step's own status line is back (or the next step's).
    EXPECT_NE(ui.statuses.back(), waiting);
}
INSTANTIATE_TEST_SUITE_P(Holds, MomentaryHoldTest, ::testing::ValuesIn(kMomentaryHolds),
                         [](const auto& info) { return std::string(info.param.name); });

// The install and the uninstall in turn, in-process (their pauses take no time here, so the
// holds of one run reach well into the next) beside the scanner test program: each completes,
// and the longest wait for one file is printed, the figure the wait's limit is measured against.
TEST(ScannerBeside, InstallAndUninstallCompleteAndTheLongestWaitsArePrinted) {
    const std::string unix = VELMORA_BUILD_DIR "/tests/scanner/velmora_scanner.exe";
    std::wstring program = L"Z:" + std::wstring(unix.begin(), unix.end());  // the build folder is ASCII
    std::replace(program.begin(), program.end(), L'/', L'\\');
    ComInitialization com;
    GameFolder game;
    GameFolder desktop{L"", L"desktop"};
    PutTheGamesOwnFiles(game.Path());
    support::ScannerRun scanner(program, game.Path(), desktop / L"scanner.txt", 42, 50, 1500);
    ASSERT_TRUE(scanner.Watching()) << "the scanner did not start";
    std::map<std::wstring, int> longest;  // status line → the longest wait summed for it in one step
    int waits = 0;
    for (int round = 0; round < 5; ++round) {
        for (bool install : {true, false}) {
            FakeUi ui;
            ui.desktop = desktop.Path() + L"\\";
            const Outcome outcome = install ? InstallTranslation(game.Path(), ui.desktop, ui)
                                            : UninstallTranslation(game.Path(), ui);
            EXPECT_EQ(outcome, Outcome::Done)
                << (ui.messages.empty() ? "" : support::Utf8(ui.messages[0].text));
            std::map<std::wstring, int> summed;
            for (const auto& w : ui.heldWaits) summed[w.status] += w.milliseconds;
            for (const auto& [status, ms] : summed) longest[status] = std::max(longest[status], ms);
            waits += static_cast<int>(ui.heldWaits.size());
        }
    }
    const std::vector<std::wstring> held = scanner.Stop();
    EXPECT_GT(held.size(), 100u) << "the scanner held too few files to matter";
    std::printf("%zu holds by the scanner, %d waits in 10 runs; longest wait per file:\n", held.size(),
                waits);
    for (const auto& [status, ms] : longest) std::printf("  %5d ms  %s\n", ms, support::Utf8(status).c_str());
}

}  // namespace
}  // namespace velmora::testing
