// ProbeGameDirectory with a recording interface: skin first, then either the error box and the
// close request, or the usage notice and the window.
#include "installer/probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fake_ui.h"
#include "game_folder.h"

namespace velmora {
namespace {

using testing::FakeUi;
using testing::GameFolder;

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
        {"Scene.pck", [](const GameFolder& f) { testing::WriteText(f / L"Scene.pck", "scene"); }, true},
        {"SCENE.PCK in capitals", [](const GameFolder& f) { testing::WriteText(f / L"SCENE.PCK", "scene"); },
         true},
        {"empty Scene.pck", [](const GameFolder& f) { testing::WriteText(f / L"Scene.pck", ""); }, true},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        c.prepare(folder);
        FakeUi ui;
        ProbeGameDirectory(folder.path(), ui);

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

TEST(ProbeGameDirectory, LooksNextToTheProgramNotInTheCurrentDirectory) {
    GameFolder current;
    GameFolder program;
    testing::WriteText(current / L"Scene.pck", "scene");
    wchar_t saved[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(::SetCurrentDirectoryW(current.path().c_str()));
    FakeUi ui;
    ProbeGameDirectory(program.path(), ui);
    ::SetCurrentDirectoryW(saved);
    EXPECT_EQ(ui.events.back(), L"close");
}

}  // namespace
}  // namespace velmora
