// The plans the install and uninstall take from their own step lists, against the files each
// procedure is known to change: the check before changing tests exactly these.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game_folder.h"
#include "installer/install.h"
#include "installer/uninstall.h"
#include "payload/catalogue.h"
#include "tests/support/text.h"
#include "zip_fixture.h"

namespace velmora::testing {
namespace {

uint64_t Size(PayloadId id) { return PayloadCatalogue::Get(id).bytes.size(); }

// The picture archive's files, as its central directory names them (read without minizip).
struct Picture {
    std::wstring name;  // with backslashes, below g00
    uint64_t size;
};
std::vector<Picture> PicturesInTheArchive() {
    std::vector<Picture> pictures;
    for (const CentralRecord& r :
         ReadCentralDirectory(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes)) {
        if (r.name.ends_with('/')) continue;
        std::wstring name = support::WideFromUtf8(r.name);
        std::replace(name.begin(), name.end(), L'/', L'\\');
        pictures.push_back({name, r.uncompressedSize});
    }
    return pictures;
}

// The expected plan: the folder's names joined to it, and the room the files written need, each
// once, with the largest once more for the temporary copy it is written to first.
struct ExpectedPlan {
    std::vector<const wchar_t*> replaced;
    std::vector<PayloadId> written;  // what `replaced` is written from, in its order
    std::vector<std::wstring> deleted;
    std::vector<std::wstring> shortcuts;
};

void ExpectPlan(const ChangePlan& plan, const std::wstring& game, const ExpectedPlan& expected) {
    const std::vector<Picture> pictures = PicturesInTheArchive();
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(plan.folders, (std::vector<std::wstring>{game, game + L"\\g00"}));
    std::vector<std::wstring> replaced;
    for (const wchar_t* name : expected.replaced) replaced.push_back(game + L"\\" + name);
    EXPECT_EQ(plan.replaced, replaced);
    std::vector<std::wstring> picturePaths;
    uint64_t bytes = 0, largest = 0;
    for (const Picture& p : pictures) {
        picturePaths.push_back(game + L"\\g00\\" + p.name);
        bytes += p.size;
        largest = std::max(largest, p.size);
    }
    for (PayloadId id : expected.written) {
        bytes += Size(id);
        largest = std::max(largest, Size(id));
    }
    EXPECT_EQ(plan.pictures, picturePaths);
    std::vector<std::wstring> deleted;
    for (const std::wstring& name : expected.deleted) deleted.push_back(game + L"\\" + name);
    EXPECT_EQ(plan.deleted, deleted);
    EXPECT_EQ(plan.shortcuts, expected.shortcuts);
    EXPECT_EQ(plan.bytesNeeded, bytes + largest);
}

const std::vector<const wchar_t*> kInstallReplaced = {L"data.bin",    L"mirelo_chs.exe",
                                                      L"Scene.pck",   L"SiglusUniversalPatch.dll",
                                                      L"Gameexe.dat", L"SiglusEnginePatch.ini"};
const std::vector<PayloadId> kInstallWritten = {PayloadId::PictureArchive,   PayloadId::TranslatedExecutable,
                                                PayloadId::TranslatedScene,  PayloadId::SupportLibrary,
                                                PayloadId::TranslatedConfig, PayloadId::SupportSettings};

TEST(PlanOfTheSteps, InstallWithAndWithoutADesktop) {
    GameFolder game;
    const std::wstring desktop = L"C:\\users\\player\\Desktop\\";
    ExpectPlan(InstallPlan(game.Path(), desktop), game.Path(),
               {kInstallReplaced, kInstallWritten, {L"reg.ini", L"data2.bin"}, {desktop + L"Velmora.lnk"}});
    ExpectPlan(InstallPlan(game.Path(), L""), game.Path(),
               {kInstallReplaced, kInstallWritten, {L"reg.ini", L"data2.bin"}, {}});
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
        ExpectPlan(UninstallPlan(game.Path()), game.Path(),
                   {{L"Scene.pck", L"Gameexe.dat", L"data2.bin"},
                    {PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive},
                    deleted,
                    {}});
    }
}

}  // namespace
}  // namespace velmora::testing
