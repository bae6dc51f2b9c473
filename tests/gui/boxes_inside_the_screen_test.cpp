// The refusals with the longest texts, as the player sees them on the X display: a game folder
// whose longest path is past 259 characters, and a folder named with an emoji. Each box lies
// inside its monitor's work area with its text inside it, and the text's Chinese is glyphs.
// Also run in prefixes that keep Wine's own fonts (English and neutral locales) at 100 % and 150 %.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/gui/driver.h"
#include "tests/gui/glyphs.h"
#include "tests/gui/x_screen.h"
#include "tests/support/game_folder.h"
#include "tests/support/rects.h"

namespace velmora::gui {
namespace {

using support::GameFolder;

// Folders below `folder` that take its path to `length` characters, of many different
// characters (no one of them repeats often enough to pass for a font's box); relative to it.
std::wstring DeepFolder(GameFolder& folder, size_t length) {
    constexpr wchar_t kCharacters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::wstring relative;
    size_t i = 0;
    while (folder.Path().size() + 1 + relative.size() < length) {
        std::wstring name;
        while (name.size() < 60 && folder.Path().size() + 1 + relative.size() + name.size() < length)
            name += kCharacters[(i++ * 7) % 64];
        relative += name;
        if (!folder.AddDirectory(relative)) return L"";
        if (folder.Path().size() + 1 + relative.size() < length) relative += L"\\";
    }
    return relative;
}

struct RefusalCase {
    const char* name;
    const wchar_t* folderName;
    // Puts the game there (relative to the folder, "" for the folder itself); false on failure.
    std::function<bool(GameFolder&, std::wstring& at)> arrange;
    const char* textHas;
};

bool PutTheGame(GameFolder& folder, const std::wstring& at, bool readOnlyScene) {
    const std::wstring prefix = at.empty() ? L"" : at + L"\\";
    return folder.CopyIn(InstallerProgram(), prefix + L"VelmoraPatch.exe") &&
           folder.AddFile(prefix + L"Scene.pck", "scene archive") &&
           (!readOnlyScene ||
            ::SetFileAttributesW((folder / (prefix + L"Scene.pck")).c_str(), FILE_ATTRIBUTE_READONLY));
}

const RefusalCase kRefusals[] = {
    // The program lies at 257 characters, which Windows still starts; its longest planned path
    // is past 259.
    {"LongPath", L"Deep",
     [](GameFolder& folder, std::wstring& at) {
         at = DeepFolder(folder, 240);
         return !at.empty() && PutTheGame(folder, at, false);
     },
     "路径太长"},
    {"EmojiFolder", L"Velmora 😀",
     [](GameFolder& folder, std::wstring& at) {
         at.clear();
         return PutTheGame(folder, at, true);
     },
     "无法替换只读文件"},
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

using support::Inside;
using support::Text;

class RefusalOnTheScreenTest : public ::testing::TestWithParam<RefusalCase> {
   protected:
    void SetUp() override {
        // The driver sees the box in the screen's own pixels, as the X display has them: a
        // driver unaware of the DPI gets coordinates scaled to 96 DPI under Wine 10.
        using SetAwareness = BOOL WINAPI(DPI_AWARENESS_CONTEXT);
        if (const auto aware = reinterpret_cast<SetAwareness*>(
                ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")))
            aware(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
};

TEST_P(RefusalOnTheScreenTest, IsInsideTheScreenWithItsChineseDrawn) {
    const RefusalCase& c = GetParam();
    GameFolder folder(GameFolder::Named{c.folderName});
    ASSERT_TRUE(folder.Ready());
    std::wstring at;
    ASSERT_TRUE(c.arrange(folder, at)) << "the game folder could not be made";
    const std::wstring game = at.empty() ? folder.Path() : folder / at;
    InstallerRun run(game + L"\\VelmoraPatch.exe", game, L"/install");
    ASSERT_TRUE(run.Started()) << run.StartError();
    HWND box = WaitForBoxCaptioned(run, "安装失败", 30000);
    ASSERT_NE(box, nullptr) << "no refusal; seen:" << run.EventsText();
    HWND text = ::GetDlgItem(box, 0xFFFF);
    ASSERT_NE(text, nullptr);
    const std::wstring said = WindowText(text);
    EXPECT_NE(Utf8(said).find(c.textHas), std::string::npos) << Utf8(said);
    ParkMousePointer();

    MONITORINFO monitor = {sizeof monitor};
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT boxRect = ScreenRect(box), textRect = ScreenRect(text);
    EXPECT_TRUE(Inside(boxRect, monitor.rcWork))
        << "the box " << Text(boxRect) << " reaches past the work area " << Text(monitor.rcWork);
    EXPECT_TRUE(Inside(textRect, boxRect)) << "the text " << Text(textRect) << " is not inside its box";

    // What the display shows there; it may show Wine's drawing a moment late.
    RECT area = textRect;
    ::InflateRect(&area, 2, 2);
    Image shot;
    std::string failure, why;
    bool glyphs = false;
    const ULONGLONG start = ::GetTickCount64();
    do {
        shot = CaptureXScreen(area, failure);
        ASSERT_FALSE(shot.Empty()) << failure;
        glyphs = ShowsGlyphs(shot, said, &why);
    } while (!glyphs && ::GetTickCount64() - start < 5000);
    SavePng(shot, ArtifactPath(WideFromUtf8(std::string("refusal-on-screen-") + c.name + ".png")));
    EXPECT_TRUE(glyphs) << why;

    PostButtonClick(::GetDlgItem(box, IDOK));
    EXPECT_TRUE(run.WaitForExit()) << run.EventsText();
    if (at.empty()) ::SetFileAttributesW((folder / L"Scene.pck").c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalOnTheScreenTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::gui
