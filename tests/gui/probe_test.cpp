// Start-up in and out of the game folder: which box the user sees, that the window stays hidden behind it,
// exit code.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/started_installer.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::GameFolder;

// What lies in the installer's folder under the name of the scene archive.
enum class Scene { None, File, EmptyFile, UpperCaseFile, Directory };
// Where the installer is started from, and whether that folder has a Scene.pck of its own.
enum class StartIn { ProgramFolder, OtherFolder, OtherFolderWithScene };

struct ProbeCase {
    const char* name;
    const wchar_t* folder;  // null: the root of drive R:
    const wchar_t* program;
    Scene scene;
    StartIn startIn;
    bool found;  // the notice follows (true) or the error box and the end (false)
};

// "表能予申ソ" have 0x5C as second byte in Shift-JIS, "誠運衆" in GBK: a path split byte by byte
// at backslashes breaks inside them.
const ProbeCase kProbeCases[] = {
    {"NoScenePck", L"Velmora", L"VelmoraPatch.exe", Scene::None, StartIn::ProgramFolder, false},
    {"DirectoryNamedScenePck", L"Velmora", L"VelmoraPatch.exe", Scene::Directory, StartIn::ProgramFolder,
     false},
    {"ScenePck", L"Velmora", L"VelmoraPatch.exe", Scene::File, StartIn::ProgramFolder, true},
    {"UpperCaseName", L"Velmora", L"VelmoraPatch.exe", Scene::UpperCaseFile, StartIn::ProgramFolder, true},
    {"EmptyScenePck", L"Velmora", L"VelmoraPatch.exe", Scene::EmptyFile, StartIn::ProgramFolder, true},
    {"CjkFolderName", L"游戏 表能予申ソ誠運衆", L"VelmoraPatch.exe", Scene::File, StartIn::ProgramFolder,
     true},
    {"CjkProgramName", L"Velmora", L"汉化补丁表誠.exe", Scene::File, StartIn::ProgramFolder, true},
    {"DriveRoot", nullptr, L"VelmoraPatch.exe", Scene::File, StartIn::ProgramFolder, true},
    {"StartedElsewhere", L"Velmora", L"VelmoraPatch.exe", Scene::File, StartIn::OtherFolder, true},
    {"SceneOnlyWhereStarted", L"Velmora", L"VelmoraPatch.exe", Scene::None, StartIn::OtherFolderWithScene,
     false},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

bool AddScene(GameFolder& folder, Scene scene) {
    switch (scene) {
        case Scene::None: return true;
        case Scene::File: return folder.AddFile(L"Scene.pck", "scene archive");
        case Scene::EmptyFile: return folder.AddFile(L"Scene.pck", "");
        case Scene::UpperCaseFile: return folder.AddFile(L"SCENE.PCK", "scene archive");
        case Scene::Directory:
            return folder.AddDirectory(L"Scene.pck") && folder.AddFile(L"Scene.pck\\x", "x");
    }
    return false;
}

// Windows keeps the current directory with a trailing backslash.
std::string WithoutTrailingBackslash(std::wstring path) {
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return Utf8(path);
}

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ShowsOneBoxBeforeAnyWindowAndEndsWithZero) {
    const ProbeCase& c = GetParam();
    GameFolder folder =
        c.folder ? GameFolder(GameFolder::Named{c.folder}) : GameFolder(GameFolder::DriveRoot{L'R'});
    ASSERT_TRUE(folder.Ready()) << "cannot make the game folder (is drive R: mapped?)";
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), c.program)) << Utf8(InstallerProgram());
    ASSERT_TRUE(AddScene(folder, c.scene));
    std::optional<GameFolder> elsewhere;
    if (c.startIn != StartIn::ProgramFolder) {
        elsewhere.emplace(GameFolder::Named{L"elsewhere"});
        ASSERT_TRUE(elsewhere->Ready());
        if (c.startIn == StartIn::OtherFolderWithScene) {
            ASSERT_TRUE(elsewhere->AddFile(L"Scene.pck", "scene"));
        }
    }
    const std::vector<std::string> before = folder.Listing();

    InstallerRun run(folder / c.program, elsewhere ? elsewhere->Path() : folder.Path() + L"\\");
    ASSERT_TRUE(run.Started()) << "CreateProcessW failed with " << run.StartError();
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box; seen:" << run.EventsText();

    // Start-up makes the program's own folder the current directory before it probes.
    EXPECT_EQ(WithoutTrailingBackslash(run.CurrentDirectory()), Utf8(folder.Path()));
    ASSERT_NO_FATAL_FAILURE(PressOkThroughStartUp(run, box, c.found));
    EXPECT_EQ(folder.Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeTest, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

// However the notice is closed, the main window comes up only then.
enum class Dismiss { MouseOnOk, EscKey, CloseBox };

struct DismissCase {
    const char* name;
    Dismiss how;
};

void PrintTo(const DismissCase& c, std::ostream* out) { *out << c.name; }

class NoticeDismissTest : public ::testing::TestWithParam<DismissCase> {};

TEST_P(NoticeDismissTest, MainWindowFollowsTheClosedNotice) {
    StartedInstaller installer;
    ASSERT_NO_FATAL_FAILURE(installer.Start(L"Velmora"));
    InstallerRun& run = installer.Run();
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr) << "no message box; seen:" << run.EventsText();
    switch (GetParam().how) {
        case Dismiss::MouseOnOk: ASSERT_TRUE(ClickWithMouse(box, ::GetDlgItem(box, IDOK))); break;
        case Dismiss::EscKey: ASSERT_TRUE(PressKey(box, VK_ESCAPE)); break;
        case Dismiss::CloseBox: ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window after the notice; seen:" << run.EventsText();
    const std::vector<std::string> expected = {"box shown: " + kNoticeCaption,
                                               "box closed: " + kNoticeCaption, "main window shown"};
    EXPECT_EQ(run.Events(), expected);

    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(run.WaitForExit()) << "the installer did not end; seen:" << run.EventsText();
    EXPECT_EQ(run.ExitCode(), 0u);
}

const DismissCase kDismissCases[] = {
    {"MouseOnOk", Dismiss::MouseOnOk},
    {"EscKey", Dismiss::EscKey},
    {"CloseBox", Dismiss::CloseBox},
};

INSTANTIATE_TEST_SUITE_P(Ways, NoticeDismissTest, ::testing::ValuesIn(kDismissCases),
                         [](const ::testing::TestParamInfo<DismissCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora::gui
