// DLLs of system names beside the installer, as in a download folder: the installer loads none of
// them, the ones the loader resolves before it runs included, and behaves as it does without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/started_installer.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::GameFolder;

// Every DLL the installer, or Windows' DLLs for it, loaded under Wine 8 and Wine 10 in the two
// cases below (WINEDEBUG=+loaddll), the restart manager of the install's check, and a few that
// Windows programs often load. The loader resolves the first four before the installer runs.
const wchar_t* const kPlantedNames[] = {
    L"ntdll.dll",    L"kernelbase.dll", L"kernel32.dll", L"msvcrt.dll",  L"ucrtbase.dll", L"sechost.dll",
    L"advapi32.dll", L"version.dll",    L"win32u.dll",   L"user32.dll",  L"gdi32.dll",    L"imm32.dll",
    L"rpcrt4.dll",   L"combase.dll",    L"coml2.dll",    L"ole32.dll",   L"oleaut32.dll", L"actxprxy.dll",
    L"shcore.dll",   L"shlwapi.dll",    L"shell32.dll",  L"uxtheme.dll", L"comctl32.dll", L"msimg32.dll",
    L"dwmapi.dll",   L"rstrtmgr.dll",   L"zlib1.dll",    L"winex11.drv",
};

std::wstring PlantedDll() { return WindowsPathOfUnix(VELMORA_PLANTED_DLL_UNIX_PATH); }

struct PlantedCase {
    const char* name;
    bool gameFolder;  // with Scene.pck: the notice and the window; without: the refusal and the end
};

const PlantedCase kPlantedCases[] = {
    {"NoGameFolder", false},
    {"GameFolder", true},
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

// The planted DLLs that were loaded: each left its mark beside itself, "<name>.loaded".
std::string LoadedPlantedDlls(const GameFolder& folder) {
    std::string loaded;
    for (const wchar_t* name : kPlantedNames)
        if (::GetFileAttributesW((folder / (std::wstring(name) + L".loaded")).c_str()) !=
            INVALID_FILE_ATTRIBUTES)
            loaded += (loaded.empty() ? "" : " ") + Utf8(name);
    return loaded;
}

class PlantedDllTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedDllTest, NoneIsLoadedAndTheInstallerRunsAsWithout) {
    const PlantedCase& c = GetParam();
    GameFolder folder(GameFolder::Named{L"Downloads"});
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(c.gameFolder ? AddInstallerAndScene(folder)
                             : folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    for (const wchar_t* name : kPlantedNames) ASSERT_TRUE(folder.CopyIn(PlantedDll(), name)) << Utf8(name);
    const std::vector<std::string> before = folder.Listing();

    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path());
    ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box; seen:" << run.EventsText()
                            << "; planted DLLs loaded: " << LoadedPlantedDlls(folder);
    ASSERT_NO_FATAL_FAILURE(PressOkThroughStartUp(run, box, c.gameFolder));

    // A planted DLL that was loaded left its mark beside itself.
    std::vector<std::string> loaded;
    for (const wchar_t* name : kPlantedNames)
        if (::GetFileAttributesW((folder / (std::wstring(name) + L".loaded")).c_str()) !=
            INVALID_FILE_ATTRIBUTES)
            loaded.push_back(Utf8(name));
    EXPECT_EQ(loaded, std::vector<std::string>{});
    EXPECT_EQ(folder.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedDllTest, ::testing::ValuesIn(kPlantedCases),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::gui
