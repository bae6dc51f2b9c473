// The plans the install and uninstall take from the steps of their descriptions, against the files
// each procedure is known to change: the check before changing tests exactly these.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/archive_listing.h"
#include "installer/procedure_description.h"
#include "installer/procedure_table.h"
#include "payload/catalogue.h"
#include "tests/support/game_folder.h"

namespace velmora::testing {
namespace {

using support::GameFolder;
using support::WriteText;

// The pictures the archive holds, in its order: each is written into g00.
const wchar_t* const kPictures[] = {
    L"CG_MY09_EX.g00",       L"CG_MY19_mess.g00",       L"_CONFIG_reset.g00",  L"_CONFIG_sound_base.g00",
    L"_config_sys_base.g00", L"_CONFIG_SYS_window.g00", L"_cw_exit.g00",       L"_cw_load.g00",
    L"_cw_save.g00",         L"_cw_select.g00",         L"_cw_title.g00",      L"_gal_btn_cg.g00",
    L"_gal_btn_mus.g00",     L"_gal_btn_scn.g00",       L"_gal_btn_stop.g00",  L"_mm_00title.g00",
    L"_MM_BASE.g00",         L"_staff_logo.g00",        L"_sys_btn_sound.g00", L"_sys_btn_system.g00",
    L"_mire_eyecatch.g00",
};

// The room a procedure needs, for the sample payload the build generates
// (payload/tools/make_sample_payload.py): every file it writes once, and the largest once more,
// for the temporary copy it is written to first. The 21 pictures come to 6,806,488 bytes.
//   install:   data.bin 2,264,937 + mirelo_chs.exe 4,096 + Scene.pck 1,752,246
//              + SiglusUniversalPatch.dll 8,192 + Gameexe.dat 15,755 + SiglusEnginePatch.ini 1
//              + the pictures + data.bin's copy 2,264,937
//   uninstall: Scene.pck 1,587,443 + Gameexe.dat 10,199 + data2.bin 2,264,937
//              + the pictures + data2.bin's copy 2,264,937
constexpr uint64_t kInstallBytes = 13'116'652;
constexpr uint64_t kUninstallBytes = 12'934'004;

// The expected plan: the names below the game folder.
struct ExpectedPlan {
    std::vector<const wchar_t*> replaced;
    std::vector<std::wstring> deleted;
    std::vector<std::wstring> shortcuts;
    uint64_t bytes;
};

void ExpectPlan(const ChangePlan& plan, const std::wstring& game, const ExpectedPlan& expected) {
    EXPECT_EQ(plan.folders, (std::vector<std::wstring>{game, game + L"\\g00"}));
    std::vector<std::wstring> replaced;
    for (const wchar_t* name : expected.replaced) replaced.push_back(game + L"\\" + name);
    EXPECT_EQ(plan.replaced, replaced);
    std::vector<std::wstring> pictures;
    for (const wchar_t* name : kPictures) pictures.push_back(game + L"\\g00\\" + name);
    EXPECT_EQ(plan.pictures, pictures);
    std::vector<std::wstring> deleted;
    for (const std::wstring& name : expected.deleted) deleted.push_back(game + L"\\" + name);
    EXPECT_EQ(plan.deleted, deleted);
    EXPECT_EQ(plan.shortcuts, expected.shortcuts);
    EXPECT_EQ(plan.bytesNeeded, expected.bytes);
}

// The plan of the procedure's steps in the folder, for the launcher and the xp3 patch as found
// there.
ChangePlan PlanIn(const std::wstring& game, Procedure procedure) {
    const auto pictures = ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes, L"data.bin");
    EXPECT_TRUE(pictures.ok());
    return PlanOf(Describe(procedure).table(FindInstalledNames(game)), game,
                  pictures ? pictures.value() : std::vector<ArchiveMember>());
}

const std::vector<const wchar_t*> kInstallReplaced = {L"data.bin",    L"mirelo_chs.exe",
                                                      L"Scene.pck",   L"SiglusUniversalPatch.dll",
                                                      L"Gameexe.dat", L"SiglusEnginePatch.ini"};

// The desktop shortcut the install saves is checked with the rest by the install itself
// (InstallTest.ReadOnlyDesktopIsRefusedBeforeAnyChange, with and without a desktop).
TEST(PlanOfTheSteps, Install) {
    GameFolder game;
    ExpectPlan(PlanIn(game.Path(), Procedure::Install), game.Path(),
               {kInstallReplaced, {L"reg.ini", L"data2.bin"}, {}, kInstallBytes});
}

// The launcher and the xp3 patch are deleted under the names they have on the disk. The archive
// copy the uninstall writes and then deletes is checked once, as a file it replaces.
TEST(PlanOfTheSteps, UninstallDeletesTheLauncherAndTheXp3AsTheyAreSpelt) {
    const struct {
        const char* name;
        std::vector<std::wstring> present;  // besides Scene.pck
        std::vector<std::wstring> deletedLast;
    } cases[] = {
        {"launcher only", {L"mirelo_chs.exe"}, {L"mirelo_chs.exe"}},
        {"with patch.xp3", {L"mirelo_chs.exe", L"patch.xp3"}, {L"patch.xp3", L"mirelo_chs.exe"}},
        {"in other letter cases", {L"MIRELO_CHS.EXE", L"Patch.XP3"}, {L"Patch.XP3", L"MIRELO_CHS.EXE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        WriteText(game / L"Scene.pck", "scene");
        for (const std::wstring& name : c.present) WriteText(game / name, "x");
        std::vector<std::wstring> deleted = {L"data.bin", L"SiglusUniversalPatch.dll"};
        deleted.insert(deleted.end(), c.deletedLast.begin(), c.deletedLast.end());
        ExpectPlan(PlanIn(game.Path(), Procedure::Uninstall), game.Path(),
                   {{L"Scene.pck", L"Gameexe.dat", L"data2.bin"}, deleted, {}, kUninstallBytes});
    }
}

}  // namespace
}  // namespace velmora::testing
