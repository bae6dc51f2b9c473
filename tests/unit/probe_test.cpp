// ProbeGameDirectory with a recording interface: skin first, then either the error box and the
// close request, or the usage notice and the window.
#include "installer/probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "fake_ui.h"
#include "installer/run_directory.h"
#include "tests/support/game_folder.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;

using support::GameFolder;
using testing::FakeUi;

// The texts as the user must see them, typed here independently of the program's constants.
constexpr wchar_t kErrorCaption[] = L"Σ(っ °Д °;)っ出现错误了";
constexpr wchar_t kErrorText[] =
    L"请放到《Velmora》的游戏目录下运行，谢谢！\r\n或者您还没有安装游戏。请安装游戏后复制到游戏目录下运行";
constexpr wchar_t kNoticeCaption[] = L"这是说明";
constexpr wchar_t kNoticeText[] =
    L"本补丁仅供学习交流使用，请于下载后24小时内删除~"
    L"！\r\n请勿将汉化用于商业用途，谢谢！\r\n汉化已集成修正补丁，请勿重复安装！";

struct ProbeCase {
    const char* name;
    std::function<void(const GameFolder&)> prepare;
    bool found;
};

TEST(ProbeGameDirectory, TableOfGameFolders) {
    const ProbeCase cases[] = {
        {"no Scene.pck", [](const GameFolder&) {}, false},
        {"only a directory named Scene.pck",
         [](const GameFolder& f) { ::CreateDirectoryW((f / L"Scene.pck").c_str(), nullptr); }, false},
        {"Scene.pck", [](const GameFolder& f) { support::WriteText(f / L"Scene.pck", "scene"); }, true},
        {"SCENE.PCK in capitals", [](const GameFolder& f) { support::WriteText(f / L"SCENE.PCK", "scene"); },
         true},
        {"empty Scene.pck", [](const GameFolder& f) { support::WriteText(f / L"Scene.pck", ""); }, true},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        c.prepare(folder);
        FakeUi ui;
        ProbeGameDirectory(folder.Path(), ui);

        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, static_cast<UINT>(MB_ICONINFORMATION));
        if (c.found) {
            EXPECT_EQ(ui.events, (std::vector<std::wstring>{L"skin", L"message:这是说明", L"show"}));
            EXPECT_EQ(ui.messages[0].caption, kNoticeCaption);
            EXPECT_EQ(ui.messages[0].text, kNoticeText);
        } else {
            EXPECT_EQ(ui.events, (std::vector<std::wstring>{
                                     L"skin", std::wstring(L"message:") + kErrorCaption, L"close"}));
            EXPECT_EQ(ui.messages[0].caption, kErrorCaption);
            EXPECT_EQ(ui.messages[0].text, kErrorText);
        }
    }
}

// The program's own folder, as start-up finds it, is where the probe looks: this test program
// stands in a folder without Scene.pck while the current directory has one. (The installer
// itself, started elsewhere, is run by the GUI tests.)
TEST(ProbeGameDirectory, LooksInTheProgramsOwnFolderNotInTheCurrentDirectory) {
    GameFolder current;
    support::WriteText(current / L"Scene.pck", "scene");
    const std::wstring own = RunDirectory();
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(::GetFileAttributesW((own + L"\\Scene.pck").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the test program's folder must have no Scene.pck";
    wchar_t saved[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(::SetCurrentDirectoryW(current.Path().c_str()));
    FakeUi ui;
    ProbeGameDirectory(own, ui);
    ::SetCurrentDirectoryW(saved);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kErrorText);
    EXPECT_EQ(ui.events.back(), L"close");
}

// Windows without long-path support cannot search a path past 259 characters at all: a
// missing Scene.pck there proves nothing, and the player is told the path is too long.
TEST(JudgeGameFolder, APathTooLongIsNotCalledTheWrongFolder) {
    // The search's result as FindFileName gives it: found (ERROR_SUCCESS), or its code and cause;
    // the verdict: the game folder (Ok), or the cause of the failure the probe tells.
    constexpr std::optional<Cause> kGameFolder;
    const struct {
        size_t length;
        DWORD searchError;
        Cause searchCause;
        std::optional<Cause> verdict;
    } cases[] = {
        {40, ERROR_SUCCESS, Cause::Windows, kGameFolder},
        {259, ERROR_SUCCESS, Cause::Windows, kGameFolder},
        {300, ERROR_SUCCESS, Cause::Windows, kGameFolder},  // found: long paths work here
        {40, ERROR_FILE_NOT_FOUND, Cause::NotFound, Cause::NotFound},
        {40, ERROR_PATH_NOT_FOUND, Cause::NotFound, Cause::NotFound},
        {259, ERROR_FILE_NOT_FOUND, Cause::NotFound, Cause::NotFound},
        {260, ERROR_FILE_NOT_FOUND, Cause::NotFound, Cause::PathTooLong},
        {260, ERROR_PATH_NOT_FOUND, Cause::NotFound, Cause::PathTooLong},  // what older Windows say
        {300, ERROR_FILENAME_EXCED_RANGE, Cause::PathTooLong, Cause::PathTooLong},
        {40, ERROR_FILENAME_EXCED_RANGE, Cause::PathTooLong, Cause::PathTooLong},  // past the volume's limit
    };
    for (const auto& c : cases) {
        const std::wstring scene(c.length, L'v');
        const Result<std::wstring> search =
            c.searchError == ERROR_SUCCESS
                ? Result<std::wstring>(std::wstring(L"Scene.pck"))
                : Result<std::wstring>(Status::Failed(scene, c.searchError, c.searchCause));
        const Status verdict = JudgeGameFolder(search);
        SCOPED_TRACE(::testing::Message() << c.length << " " << c.searchError);
        EXPECT_EQ(verdict.ok(), c.verdict == kGameFolder);
        if (!verdict.ok()) {
            EXPECT_EQ(verdict.cause(), *c.verdict);
            EXPECT_EQ(verdict.failure().path, scene);
        }
    }
}

// Makes folders below `base` until the path is at least `length` characters long.
std::wstring FolderOfAtLeast(const std::wstring& base, size_t length) {
    std::wstring path = base;
    while (path.size() < length) {
        path += L"\\" + std::wstring(60, L'v');
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    return path;
}

// Under Wine long paths work, so the search is made; a folder that long without Scene.pck is
// named as too long all the same, and one with it goes on to the notice.
TEST(ProbeGameDirectory, FolderWhoseScenePathIsTooLong) {
    for (bool withScene : {false, true}) {
        SCOPED_TRACE(withScene ? "with Scene.pck" : "without Scene.pck");
        GameFolder root;
        const std::wstring deep = FolderOfAtLeast(root.Path(), 260);
        if (withScene) support::WriteText(deep + L"\\Scene.pck", "scene");
        FakeUi ui;
        ProbeGameDirectory(deep, ui);
        ASSERT_EQ(ui.messages.size(), 1u);
        if (withScene) {
            EXPECT_EQ(ui.messages[0].caption, kNoticeCaption);
            continue;
        }
        const std::wstring& text = ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].caption, kErrorCaption);
        EXPECT_THAT(text, HasSubstr(L"路径太长"));
        EXPECT_THAT(text, HasSubstr(deep + L"\\Scene.pck")) << "names the path";
        EXPECT_THAT(text, HasSubstr(std::to_wstring(deep.size() + 10) + L" 个字符"));
        EXPECT_EQ(ui.events.back(), L"close");
        FakeUi quiet;
        EXPECT_FALSE(CheckGameFolderOrExplain(deep, quiet));
        ASSERT_EQ(quiet.messages.size(), 1u);
        EXPECT_EQ(quiet.messages[0].text, text) << "the command line is told the same";
    }
}

}  // namespace
}  // namespace velmora
