// Message boxes fitted to the screen: the geometry as a table, and real boxes of the program's
// longest texts shown in this process, where the font each box chose is asked for its glyphs.
// Also run in prefixes that keep Wine's own fonts (English and neutral locales, 100 % and 150 %).
#include "app/message_box_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/control_skin.h"
#include "app/readable_font.h"
#include "base/owners.h"
#include "installer/procedure_texts.h"
#include "tests/support/rects.h"

namespace velmora {
namespace {

using support::Inside;
using support::Text;

TEST(FitBoxToWorkArea, TheTextWrapsWithinTheWorkAreaAndTheBoxStaysOnIt) {
    // A text that needs `area / width` lines of 20 pixels at a width.
    const auto linesOf = [](int area) {
        return [area](int width) { return 20 * ((area + width - 1) / width); };
    };
    struct Case {
        const char* name;
        RECT box;
        SIZE text;
        int unwrapped;
        int area;  // the text's width times its height in lines of 20
        int lowest;
        RECT work;
        RECT expectedBox;
        SIZE expectedText;
    };
    const Case cases[] = {
        {"a short text that fits is left as the system made it",
         {400, 300, 624, 440},
         {150, 20},
         120,
         120,
         20,
         {0, 0, 1024, 768},
         {400, 300, 624, 440},
         {150, 20}},
        {"the long path refusal in an English prefix: 1413 wide at -194 becomes five eighths of the screen",
         {-194, 250, 1219, 418},
         {1339, 80},
         1339,
         4 * 1339,
         32,
         {0, 0, 1024, 768},
         {155, 200, 869, 468},
         {640, 180}},
        {"a readable font wider than the system's: the box grows about its centre",
         {400, 300, 600, 420},
         {120, 40},
         180,
         360,
         32,
         {0, 0, 1024, 768},
         {370, 300, 630, 420},
         {180, 40}},
        {"Wine's own layout left the text far too tall: it shrinks, and the box with it",
         {300, 100, 700, 700},
         {300, 540},
         300,
         3 * 300,
         32,
         {0, 0, 1024, 768},
         {300, 340, 700, 460},
         {300, 60}},
        {"a one-line text beside the icon keeps the icon's height",
         {400, 300, 624, 440},
         {150, 40},
         120,
         120,
         32,
         {0, 0, 1024, 768},
         {400, 304, 624, 436},
         {150, 32}},
        {"near the right and bottom edges the box is moved back onto the work area",
         {900, 700, 1100, 800},
         {120, 40},
         120,
         240,
         32,
         {0, 0, 1024, 740},
         {824, 640, 1024, 740},
         {120, 40}},
        {"a work area that is not at the origin (a second monitor, a taskbar on the left)",
         {1100, 100, 2500, 260},
         {1300, 60},
         1300,
         3 * 1300,
         32,
         {1064, 0, 2048, 768},
         {1333, 60, 2048, 300},
         {615, 140}},
        {"a narrow screen: what is beside the text limits it before five eighths do",
         {0, 0, 1700, 200},
         {1400, 60},
         1400,
         3 * 1400,
         32,
         {0, 0, 600, 2000},
         {0, 0, 600, 420},
         {300, 280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxFit fit = FitBoxToWorkArea(c.box, c.text, c.unwrapped, linesOf(c.area), c.lowest, c.work);
        EXPECT_TRUE(::EqualRect(&fit.box, &c.expectedBox)) << Text(fit.box);
        EXPECT_EQ(fit.text.cx, c.expectedText.cx);
        EXPECT_EQ(fit.text.cy, c.expectedText.cy);
    }
}

// A path of `length` characters below C:\, of many different characters, as a player's deep
// download folder is: no one character repeats often enough to look like a font's box.
std::wstring VariedPath(size_t length, std::wstring_view last) {
    constexpr wchar_t kCharacters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::wstring path = L"C:\\";
    for (size_t i = 0; path.size() + last.size() < length; ++i)
        path += (i % 60 == 59) ? L'\\' : kCharacters[(i * 7) % 64];
    return path + std::wstring(last);
}

struct Seen {
    bool found = false;
    RECT box{}, work{}, text{};
    int neededHeight = 0;
    int missingChinese = -1;
    std::wstring face;
};
Seen g_seen;

BOOL CALLBACK LookAtBox(HWND window, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (::lstrcmpW(name, L"#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
    g_seen.found = true;
    ::GetWindowRect(window, &g_seen.box);
    MONITORINFO monitor = {sizeof monitor};
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    g_seen.work = monitor.rcWork;
    HWND text = ::GetDlgItem(window, kBoxTextId);
    if (text) {
        ::GetWindowRect(text, &g_seen.text);
        std::wstring caption(static_cast<size_t>(::GetWindowTextLengthW(text)) + 1, L'\0');
        caption.resize(
            static_cast<size_t>(::GetWindowTextW(text, caption.data(), static_cast<int>(caption.size()))));
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0));
        UniqueWindowDc dc(text);
        ScopedSelectObject select(dc.Get(), font);
        g_seen.missingChinese = MissingChinese(dc.Get(), font, caption);
        RECT need = {0, 0, g_seen.text.right - g_seen.text.left, 0};
        ::DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &need,
                    kBoxTextFormat | DT_CALCRECT);
        g_seen.neededHeight = need.bottom;
        LOGFONTW described{};
        ::GetObjectW(font, sizeof described, &described);
        g_seen.face = described.lfFaceName;
    }
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK LookForBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), LookAtBox, 0);
    if (g_seen.found) ::KillTimer(nullptr, timer);
}

struct BoxCase {
    const char* name;
    std::wstring text;
};

class ProgramBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The box in the skin, as the program shows it: on its monitor's work area, its text given the
// height its lines need in the font it was given, and that font drawing all of the Chinese.
TEST_P(ProgramBoxTest, IsOnTheWorkAreaWithItsTextWrappedAndItsChineseInGlyphs) {
    MSG stale;
    while (::PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }  // a queued quit would end the box at once
    std::optional<ControlSkin> skin(std::in_place);
    ASSERT_TRUE(skin->InForce());
    g_seen = {};
    ASSERT_NE(::SetTimer(nullptr, 0, 20, LookForBox), 0u);
    ::MessageBoxW(nullptr, GetParam().text.c_str(), L"安装失败", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    ASSERT_TRUE(g_seen.found);
    EXPECT_TRUE(Inside(g_seen.box, g_seen.work))
        << "box " << Text(g_seen.box) << ", work area " << Text(g_seen.work);
    EXPECT_TRUE(Inside(g_seen.text, g_seen.box))
        << "text " << Text(g_seen.text) << ", box " << Text(g_seen.box);
    EXPECT_LE(g_seen.neededHeight, g_seen.text.bottom - g_seen.text.top)
        << "the text's last lines are cut off";
    EXPECT_EQ(g_seen.missingChinese, 0)
        << "the box's font " << support::Utf8(g_seen.face) << " lacks Chinese characters of its text";
}

std::wstring LongPathRefusal() {
    // A path of the game folder's: no plan says it is the desktop's.
    return text::PreflightMessage(Status::Failed(VariedPath(260, L"\\g00\\~velmora-0a1b2c3d.tmp"),
                                                 ERROR_FILENAME_EXCED_RANGE, Cause::PathTooLong),
                                  ChangePlan{});
}

std::wstring EmojiFolderRefusal() {
    return text::PreflightMessage(
        Status::Failed(L"C:\\Games\\Velmora 😀\\Scene.pck", ERROR_ACCESS_DENIED, Cause::ReadOnly),
        ChangePlan{});
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ProgramBoxTest,
    ::testing::Values(BoxCase{"LongPath", LongPathRefusal()}, BoxCase{"EmojiFolder", EmojiFolderRefusal()},
                      BoxCase{"HangulAndARareCharacter",
                              text::PreflightMessage(Status::Failed(L"D:\\게임\\𠀀Velmora\\Gameexe.dat",
                                                                    ERROR_ACCESS_DENIED, Cause::ReadOnly),
                                                     ChangePlan{})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
