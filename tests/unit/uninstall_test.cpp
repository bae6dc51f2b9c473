// The uninstall procedure run in-process against real temporary game folders.
#include "installer/uninstall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include "base/owners.h"
#include "installer/archive_listing.h"
#include "installer/install.h"
#include "payload/catalogue.h"
#include "procedure_fixture.h"
#include "tests/support/files.h"
#include "tests/support/game_folder.h"
#include "tests/support/text.h"

namespace velmora::testing {
namespace {

using support::Crc32;
using support::FileExists;
using support::FolderExists;
using support::GameFolder;
using support::ReadBytes;
using support::Snapshot;
using support::TextBytes;
using support::WriteBytes;
using support::WriteText;
using ::testing::HasSubstr;

// Copies the catalogue's bytes into a vector, so that a test can write them to a file or compare
// them with the bytes read back from one.
std::vector<std::byte> Entry(PayloadId id) {
    const auto bytes = PayloadCatalogue::Get(id).bytes;
    return {bytes.begin(), bytes.end()};
}

// `ui` is the uninstall's; the install before it reports to a fake of its own.
class UninstallTest : public ProcedureTest {
   protected:
    // The desktop is copied after the base SetUp has run, so that the install's fake takes over
    // whatever value that leaves in `ui`.
    void SetUp() override {
        ProcedureTest::SetUp();
        installUi.desktop = ui.desktop;
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on with its next line.
    void Install() {
        InstallTranslation(game.Path(), installUi.desktop, installUi);
        ASSERT_EQ(installUi.messages.size(), 1u);
        ASSERT_EQ(installUi.messages[0].caption, L"成功啦");
    }

    // The count is asserted first because the checks after it index messages[0]; a second box
    // fails here too.
    void ExpectOnlyMessage(const wchar_t* text, const wchar_t* caption, UINT icon) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].caption, caption);
        EXPECT_EQ(ui.messages[0].icon, icon);
    }

    // The complete state after a successful run. It expects `ui` to hold the messages and pauses
    // of that one run, so a test that runs the uninstall twice assigns a new FakeUi in between.
    void ExpectUninstalled() {
        ExpectOnlyMessage(L"《Velmora》汉化卸载成功，感谢使用！", L"成功", MB_ICONINFORMATION);
        EXPECT_EQ(ReadBytes(game / L"Scene.pck"), Entry(PayloadId::StockScene));
        EXPECT_EQ(ReadBytes(game / L"Gameexe.dat"), Entry(PayloadId::StockConfig));
        // Also holds for files that were never there: a test need not create all of them first.
        for (const wchar_t* gone :
             {L"mirelo_chs.exe", L"patch.xp3", L"data.bin", L"data2.bin", L"SiglusUniversalPatch.dll"})
            EXPECT_FALSE(FileExists(game / gone)) << "still there: " << gone;
        // The pictures are checked by size and CRC-32 against the archive's own listing, so the
        // test needs no unpacked copy of them to compare with.
        const auto pictures = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
        ASSERT_TRUE(pictures.ok());
        for (const ArchiveMember& m : *pictures) {
            const auto bytes = ReadBytes(game / (L"g00\\" + m.name));
            EXPECT_EQ(bytes.size(), m.uncompressedSize);
            EXPECT_EQ(Crc32(bytes), m.crc32);
        }
        // Compared as a whole list, so an extra, a missing or a swapped pause fails as well.
        EXPECT_EQ(ui.pauses, (std::vector<int>{1000, 5000}));
    }

    FakeUi installUi;
};

// Folders without an installed translation: only the box, and nothing changes.
struct NotInstalledCase {
    // Becomes the end of the test's name in gtest, which takes only letters, digits and
    // underscores there.
    const char* name;
    // Runs before the first snapshot, so whatever it creates belongs to the state that must stay
    // unchanged.
    std::function<void(const GameFolder&)> prepare;
};

class UninstallNotInstalled : public UninstallTest, public ::testing::WithParamInterface<NotInstalledCase> {};

// patch.xp3, data.bin and the translated scene are all present, yet the folder counts as not
// installed: only the launcher, as a file, decides that.
TEST_P(UninstallNotInstalled, SaysSoAndChangesNothing) {
    WriteText(game / L"patch.xp3", "xp3");
    WriteText(game / L"data.bin", "left over");
    WriteBytes(game / L"Scene.pck", Entry(PayloadId::TranslatedScene));
    GetParam().prepare(game);
    const auto before = Snapshot(game.Path());
    UninstallTranslation(game.Path(), ui);
    ExpectOnlyMessage(L"您还没有安装汉化", L"错误", MB_ICONINFORMATION);
    EXPECT_EQ(Snapshot(game.Path()), before);
    EXPECT_TRUE(ui.pauses.empty());
}

// The second case puts a folder under the launcher's name, so a check that merely asks whether the
// name exists would take it for an installation.
const NotInstalledCase kNotInstalled[] = {
    {"NoLauncher", [](const GameFolder&) {}},
    {"FolderNamedLikeTheLauncher",
     [](const GameFolder& g) { ::CreateDirectoryW((g / L"mirelo_chs.exe").c_str(), nullptr); }},
};
INSTANTIATE_TEST_SUITE_P(Cases, UninstallNotInstalled, ::testing::ValuesIn(kNotInstalled),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UninstallTest, AfterInstallPutsTheGamesOwnFilesBackAndLeavesTheRest) {
    ::CreateDirectoryW((game / L"g00").c_str(), nullptr);
    // Written before the install, so this file has to survive both procedures although it lies
    // among the pictures.
    WriteText(game / L"g00\\foreign.g00", "foreign");
    Install();
    WriteText(game / L"reg.ini", "[reg]");
    // Put there by the test, so there is surely an xp3 file for the uninstall to delete.
    WriteText(game / L"patch.xp3", "xp3");
    UninstallTranslation(game.Path(), ui);
    ExpectUninstalled();
    EXPECT_EQ(ReadBytes(game / L"SiglusEnginePatch.ini"), TextBytes("P"));
    EXPECT_EQ(ReadBytes(game / L"reg.ini"), TextBytes("[reg]"));
    EXPECT_EQ(ReadBytes(game / L"g00\\foreign.g00"), TextBytes("foreign"));
    EXPECT_TRUE(FileExists(Link()));
}

// The uninstall only deletes the translation's own files: as the install replaces read-only
// pictures, their read-only attribute is no reason to refuse.
TEST_F(UninstallTest, ReadOnlyFilesItDeletesGoAllTheSame) {
    Install();
    WriteText(game / L"patch.xp3", "xp3");
    // SetFileAttributesW fails on a missing file, so the ASSERT also proves that all three are
    // there to be deleted.
    for (const wchar_t* name : {L"mirelo_chs.exe", L"SiglusUniversalPatch.dll", L"patch.xp3"})
        ASSERT_TRUE(::SetFileAttributesW((game / name).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Done);
    ExpectUninstalled();
}

// Nothing but the launcher is in place, under an upper-case name that Windows treats as the same
// file. The uninstall must still write the stock files and the pictures, create g00 for them, and
// accept that there is no patch.xp3 to delete.
TEST_F(UninstallTest, LauncherInAnotherCaseWithoutXp3AndWithoutPictureFolder) {
    WriteBytes(game / L"MIRELO_CHS.EXE", Entry(PayloadId::TranslatedExecutable));
    UninstallTranslation(game.Path(), ui);
    ExpectUninstalled();
    EXPECT_TRUE(FolderExists(game / L"g00"));
}

TEST_F(UninstallTest, LauncherHeldOpenStopsBeforeAnyChange) {
    ShortHeldFileWait shortWait;
    Install();
    // Sharing only reading blocks deletion and writing, much as a running program does, while the
    // snapshot below can still read the file.
    UniqueFile running(::CreateFileW((game / L"mirelo_chs.exe").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(running);
    const auto before = Snapshot(game.Path());
    UninstallTranslation(game.Path(), ui);
    running.Reset();
    EXPECT_EQ(Snapshot(game.Path()), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"卸载失败");
    EXPECT_EQ(ui.messages[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_THAT(ui.messages[0].text, HasSubstr(game / L"mirelo_chs.exe"));
}

TEST_F(UninstallTest, FailedSceneWriteKeepsAWholeSceneAndCanBeRunAgain) {
    ShortHeldFileWait shortWait;
    Install();
    UniqueFile taken;
    // Takes the file at the moment its write is announced. Share mode 0 makes every other open
    // fail, and the handle outlives the callback because `taken` belongs to the test. The check of
    // `taken` avoids a second open if the status is reported again.
    ui.onProgress = [&](const std::wstring& status) {
        if (status == L"正在写入 Scene.pck…" && !taken)
            taken.Reset(::CreateFileW((game / L"Scene.pck").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr));
    };
    EXPECT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Stopped);
    // Without this, a changed status text would leave the file free and the test would not
    // exercise a failed write.
    ASSERT_TRUE(taken);
    // Must come before the read below, which share mode 0 would refuse.
    taken.Reset();
    EXPECT_EQ(ReadBytes(game / L"Scene.pck"), Entry(PayloadId::TranslatedScene)) << "the old archive, whole";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"卸载失败");
    EXPECT_THAT(ui.messages[0].text, HasSubstr(game / L"Scene.pck"));
    EXPECT_TRUE(FileExists(game / L"mirelo_chs.exe")) << "kept, so the uninstall can be run again";

    // A new fake starts with no messages and without the callback, which would otherwise take
    // Scene.pck again.
    ui = FakeUi();
    EXPECT_EQ(UninstallTranslation(game.Path(), ui), Outcome::Done);
    ExpectUninstalled();
}

// Each stop of the uninstall before its last step leaves the translation counted as
// installed, so the next run (which the failure box asks for) finishes it.
struct UninstallStop {
    const char* name;
    const wchar_t* status;                               // the step at whose start something goes wrong
    std::function<UniqueFile(const GameFolder&)> spoil;  // a file held open until the run ends, or none
};

class UninstallStopped : public UninstallTest, public ::testing::WithParamInterface<UninstallStop> {
   protected:
    ShortHeldFileWait shortWait;  // its files stay held past the wait
};

TEST_P(UninstallStopped, KeepsTheLauncherAndTheNextRunFinishes) {
    Install();
    WriteText(game / L"patch.xp3", "xp3");
    // A flag of its own, because `spoil` may return an empty UniqueFile and `held` then cannot
    // tell whether it has run.
    bool spoiled = false;
    UniqueFile held;
    ui.onProgress = [&](const std::wstring& status) {
        if (status == GetParam().status && !spoiled) {
            spoiled = true;
            held = GetParam().spoil(game);
        }
    };
    UninstallTranslation(game.Path(), ui);
    // Let go before the next run, which has to delete the file that was held.
    held.Reset();
    ASSERT_TRUE(spoiled);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"卸载失败");
    EXPECT_TRUE(FileExists(game / L"mirelo_chs.exe")) << "the launcher goes last";
    EXPECT_TRUE(FileExists(game / L"patch.xp3"));

    ui = FakeUi();
    UninstallTranslation(game.Path(), ui);
    ExpectUninstalled();
}

const UninstallStop kUninstallStops[] = {
    {"PictureVanishesBeforeTheCheck", L"正在检查写入的文件…",
     [](const GameFolder& g) {
         // The last picture of the listing, so the check has to go through to the end to miss it.
         const auto pictures = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes);
         ::DeleteFileW((g / (L"g00\\" + pictures->back().name)).c_str());
         // Nothing to hold: the damage stays on disk until the next run writes the files again.
         return UniqueFile();
     }},
    {"SceneAltered", L"正在检查写入的文件…",
     [](const GameFolder& g) {
         WriteText(g / L"Scene.pck", "x");
         return UniqueFile();
     }},
    {"ArchiveCopyHeldAtItsDelete", L"正在删除 data2.bin…",
     [](const GameFolder& g) {
         return UniqueFile(
             ::CreateFileW((g / L"data2.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
     }},
};
INSTANTIATE_TEST_SUITE_P(Stops, UninstallStopped, ::testing::ValuesIn(kUninstallStops),
                         [](const auto& info) { return std::string(info.param.name); });

// The launcher marks the translation as installed. If it went before the check or before
// patch.xp3, a stop in between would leave files that the next run refuses to touch, saying
// nothing is installed.
TEST_F(UninstallTest, LauncherAndXp3AreTheLastChangesBeforeTheSuccessMessage) {
    Install();
    WriteText(game / L"patch.xp3", "xp3");
    UninstallTranslation(game.Path(), ui);
    ExpectUninstalled();
    // The last steps, then the bar at 100 % under the last step's line.
    ASSERT_GE(ui.statuses.size(), 4u);
    const std::vector<std::wstring> last(ui.statuses.end() - 4, ui.statuses.end());
    EXPECT_EQ(last, (std::vector<std::wstring>{L"正在检查写入的文件…", L"正在删除 patch.xp3…",
                                               L"正在删除 mirelo_chs.exe…", L"正在删除 mirelo_chs.exe…"}));
    EXPECT_EQ(ui.percents.back(), 100);
}

}  // namespace
}  // namespace velmora::testing
