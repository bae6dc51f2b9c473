// MainWindow in-process with fake actions: the created event, button wiring, Tab order, the
// close paths, the re-entry guard during a procedure and the progress strip.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/control_ids.h"
#include "app/control_skin.h"
#include "app/dpi.h"
#include "app/message_pump.h"
#include "app/picture_placement.h"
#include "app/window_layout.h"
#include "base/owners.h"

namespace velmora {
namespace {

class FakeActions final : public WindowActions {
   public:
    void Created(UserInterface& ui) override {
        ++created;
        if (onCreated) onCreated(ui);
    }
    void ProcedureClicked(Procedure procedure, UserInterface& ui) override {
        if (procedure == Procedure::Uninstall) {
            ++uninstalls;
            return;
        }
        ++installs;
        if (onInstall) onInstall(ui);
    }
    void ForumClicked(UserInterface&) override { ++forums; }

    std::function<void(UserInterface&)> onCreated;
    std::function<void(UserInterface&)> onInstall;
    int created = 0, installs = 0, uninstalls = 0, forums = 0;
};

// Takes everything out of the thread's queue; true when a quit message with code 0 was there.
bool DrainQueue() {
    bool quit = false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quit = message.wParam == 0;
    }
    return quit;
}

// Dispatches what is queued, as the message loop would, and stops at a quit message, which
// goes back into the queue (PeekMessage hands out WM_QUIT whatever its filter says).
void DispatchQueued() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        DispatchThreadMessage(message);
    }
}

class MainWindowTest : public ::testing::Test {
   protected:
    void SetUp() override { DrainQueue(); }
    void TearDown() override {
        window_.reset();
        DrainQueue();
    }
    HWND Create() {
        window_ = std::make_unique<MainWindow>(actions_);
        EXPECT_TRUE(window_->Create(::GetModuleHandleW(nullptr), 10, 10));
        return window_->Handle();
    }
    HWND Button(int id) const { return ::GetDlgItem(window_->Handle(), id); }
    void Click(int id) {
        ::SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Button(id)));
    }

    FakeActions actions_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, CreatedEventRunsOnceWithTheButtonsMadeAndTheWindowHidden) {
    bool buttonsThere = false;
    bool hidden = false;
    actions_.onCreated = [&](UserInterface&) {
        buttonsThere =
            Button(IDC_BUTTON1_UNINSTALL) && Button(IDC_BUTTON2_FORUM) && Button(IDC_BUTTON3_INSTALL);
        hidden = !::IsWindowVisible(window_->Handle());
    };
    Create();
    EXPECT_EQ(actions_.created, 1);
    EXPECT_TRUE(buttonsThere);
    EXPECT_TRUE(hidden);
}

TEST_F(MainWindowTest, EachButtonRunsItsOwnActionAndCanBePressedAgain) {
    Create();
    Click(IDC_BUTTON3_INSTALL);
    Click(IDC_BUTTON1_UNINSTALL);
    Click(IDC_BUTTON2_FORUM);
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(actions_.installs, 2);
    EXPECT_EQ(actions_.uninstalls, 1);
    EXPECT_EQ(actions_.forums, 1);
    EXPECT_TRUE(::IsWindow(window_->Handle()));
}

TEST_F(MainWindowTest, TabCyclesUninstallForumInstall) {
    HWND window = Create();
    HWND uninstall = Button(IDC_BUTTON1_UNINSTALL);
    HWND forum = Button(IDC_BUTTON2_FORUM);
    HWND install = Button(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(::GetNextDlgTabItem(window, uninstall, FALSE), forum);
    EXPECT_EQ(::GetNextDlgTabItem(window, forum, FALSE), install);
    EXPECT_EQ(::GetNextDlgTabItem(window, install, FALSE), uninstall);
    EXPECT_EQ(::GetNextDlgTabItem(window, uninstall, TRUE), install);
}

// Dialog keys as the message loop hands them over.
void PressKey(WPARAM key) {
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        const LPARAM flags = message == WM_KEYDOWN ? 0x00000001 : static_cast<LPARAM>(0xC0000001u);
        MSG m{::GetFocus(), message, key, flags};
        DispatchThreadMessage(m);
    }
}

// Enter presses the focused button, as in a Windows dialog: the first focus, which the window
// gives itself, and each one Tab brings, and the focus stays where it was. With the focus on the
// window itself (the buttons busy), Enter presses nothing.
TEST_F(MainWindowTest, EnterPressesTheFocusedButton) {
    HWND window = Create();
    window_->Show();
    ASSERT_EQ(::GetFocus(), Button(IDC_BUTTON1_UNINSTALL)) << "the first activation focuses 按钮1";
    struct Step {
        int id;
        int installs, uninstalls, forums;  // the presses so far
    };
    const Step steps[] = {
        {IDC_BUTTON1_UNINSTALL, 0, 1, 0},
        {IDC_BUTTON2_FORUM, 0, 1, 1},
        {IDC_BUTTON3_INSTALL, 1, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.id);
        if (step.id != IDC_BUTTON1_UNINSTALL) PressKey(VK_TAB);
        ASSERT_EQ(::GetDlgCtrlID(::GetFocus()), step.id);
        // Tab tries to make the focused button the default one; the skin would draw it so.
        EXPECT_EQ(::GetWindowLongPtrW(Button(step.id), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
        PressKey(VK_RETURN);
        EXPECT_EQ(actions_.installs, step.installs);
        EXPECT_EQ(actions_.uninstalls, step.uninstalls);
        EXPECT_EQ(actions_.forums, step.forums);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), step.id) << "Enter moved the focus";
    }
    ::SetFocus(window);
    PressKey(VK_RETURN);
    EXPECT_EQ(actions_.installs + actions_.uninstalls + actions_.forums, 3) << "Enter on no button";
    EXPECT_TRUE(::IsWindow(window));
}

TEST_F(MainWindowTest, ActivationGivesTheFocusBackToTheButtonThatHadIt) {
    HWND window = Create();
    window_->Show();
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    struct Case {
        HWND focusBefore;
        HWND focusAfter;
    };
    const Case cases[] = {
        {Button(IDC_BUTTON3_INSTALL), Button(IDC_BUTTON3_INSTALL)},
        {Button(IDC_BUTTON2_FORUM), Button(IDC_BUTTON2_FORUM)},
        {window, Button(IDC_BUTTON1_UNINSTALL)},  // no button had it: 按钮1
    };
    for (const Case& c : cases) {
        ::SetFocus(c.focusBefore);
        ASSERT_EQ(::GetFocus(), c.focusBefore);
        ::SetActiveWindow(other);
        ASSERT_EQ(::GetActiveWindow(), other);
        ::SetActiveWindow(window);
        EXPECT_EQ(::GetFocus(), c.focusAfter) << ::GetDlgCtrlID(c.focusBefore);
    }
    ::DestroyWindow(other);
}

TEST_F(MainWindowTest, EveryCloseDestroysTheWindowAndEndsTheLoopButEnterDoesNot) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool closes;
    };
    const Case cases[] = {
        {"close box", WM_CLOSE, 0, true},
        {"system menu / Alt+F4", WM_SYSCOMMAND, SC_CLOSE, true},
        {"Esc", WM_COMMAND, IDCANCEL, true},
        {"Enter", WM_COMMAND, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Create();
        ::SendMessageW(window, c.message, c.wParam, 0);
        EXPECT_EQ(!::IsWindow(window), c.closes);
        EXPECT_EQ(DrainQueue(), c.closes) << "quit message";
        EXPECT_EQ(actions_.installs + actions_.uninstalls + actions_.forums, 0);
        window_.reset();
        DrainQueue();
    }
}

TEST_F(MainWindowTest, CloseRequestTakesEffectWhenTheLoopHandlesIt) {
    HWND window = Create();
    window_->Ui().RequestClose();
    EXPECT_TRUE(::IsWindow(window)) << "the request only marks the window";
    DispatchQueued();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(window_->Handle(), nullptr);
    EXPECT_TRUE(DrainQueue()) << "quit message";
}

TEST_F(MainWindowTest, DuringAProcedurePressesAreDroppedAndClosesWaitForItsEnd) {
    HWND window = Create();
    bool aliveAtTheEnd = false;
    actions_.onInstall = [&](UserInterface& ui) {
        // What the user can do while a procedure pauses: press buttons, close in every way.
        Click(IDC_BUTTON3_INSTALL);
        Click(IDC_BUTTON1_UNINSTALL);
        Click(IDC_BUTTON2_FORUM);
        ::SendMessageW(window, WM_CLOSE, 0, 0);
        ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        ui.RequestClose();
        DispatchQueued();
        aliveAtTheEnd = ::IsWindow(window) && ::GetDlgItem(window, IDC_BUTTON3_INSTALL);
    };
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(actions_.installs, 1);
    EXPECT_EQ(actions_.uninstalls, 0);
    EXPECT_EQ(actions_.forums, 0);
    EXPECT_TRUE(aliveAtTheEnd);
    EXPECT_FALSE(::IsWindow(window)) << "the close is carried out once the procedure returned";
    EXPECT_TRUE(DrainQueue()) << "quit message";
}

TEST_F(MainWindowTest, ProcedureWithoutACloseLeavesTheWindowOpen) {
    HWND window = Create();
    actions_.onInstall = [&](UserInterface&) { Click(IDC_BUTTON3_INSTALL); };
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(actions_.installs, 1);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(DrainQueue());
}

TEST_F(MainWindowTest, LogOffAndShutdownAreRefusedOnlyWhileAProcedureHoldsThem) {
    HWND window = Create();
    LRESULT during = TRUE;
    actions_.onInstall = [&](UserInterface& ui) {
        ui.BlockShutdown(L"正在安装汉化，请稍候…");
        during = ::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        ui.AllowShutdown();
    };
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, 0), TRUE);
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(during, FALSE);
    EXPECT_EQ(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
}

// The window's client area drawn through WM_PRINTCLIENT into a 32-bit bitmap.
class ClientPicture {
   public:
    explicit ClientPicture(HWND window) {
        ::GetClientRect(window, &client_);
        BITMAPINFO format{};
        format.bmiHeader = {sizeof(BITMAPINFOHEADER), client_.right, -client_.bottom, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap_.Reset(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
        ScopedSelectObject select(dc.Get(), bitmap_.Get());
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
        ::GdiFlush();
        bits_ = static_cast<const unsigned char*>(bits);
    }
    COLORREF At(int x, int y) const {
        const unsigned char* p = bits_ + (static_cast<size_t>(y) * client_.right + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    const RECT& client() const { return client_; }

   private:
    RECT client_{};
    UniqueBitmap bitmap_;
    const unsigned char* bits_ = nullptr;
};

// The colour a skinned button draws its outline in, from a WM_PRINTCLIENT paint.
COLORREF OutlineColour(HWND button) {
    RECT client;
    ::GetClientRect(button, &client);
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    if (!bitmap || !dc) return CLR_INVALID;
    ScopedSelectObject select(dc.Get(), bitmap.Get());
    ::SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    ::GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits) + (client.bottom / 2) * client.right * 4;
    return RGB(p[2], p[1], p[0]);
}

// A theme switched while the program runs reaches the buttons through the window. Wine's
// high-contrast setting is always off, so the setting is handed in as on and each message must
// read it again and bring the scheme back.
TEST_F(MainWindowTest, SettingAndThemeChangesReadTheHighContrastSettingAgain) {
    Create();
    const ControlSkin skin;
    ASSERT_TRUE(skin.InForce());
    for (UINT message : {static_cast<UINT>(WM_SETTINGCHANGE), static_cast<UINT>(WM_THEMECHANGED)}) {
        SCOPED_TRACE(message);
        SetSkinHighContrast(true);
        EXPECT_EQ(OutlineColour(Button(IDC_BUTTON3_INSTALL)), ::GetSysColor(COLOR_BTNTEXT));
        ::SendMessageW(window_->Handle(), message, message == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
        EXPECT_EQ(OutlineColour(Button(IDC_BUTTON3_INSTALL)), kSkinColours.outline);
    }
}

// The bar along the bottom row of the strip, eight points of it, each time the timer fires.
HWND g_watched = nullptr;
std::vector<std::vector<COLORREF>> g_barsSeen;
void CALLBACK LookAtTheBar(HWND, UINT, UINT_PTR, DWORD);

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

void CALLBACK LookAtTheBar(HWND, UINT, UINT_PTR, DWORD) {
    const ClientPicture now(g_watched);
    std::vector<COLORREF> bar;
    for (int i = 0; i < 8; ++i)
        bar.push_back(now.At(now.client().right * i / 8 + 2, now.client().bottom - 2));
    g_barsSeen.push_back(std::move(bar));
}

// What a screen reader finds during a procedure: the strip's control with the status and the
// share done, and every button unavailable; in a pause the bar's picture keeps changing. After
// the procedure the buttons are available again and the strip's control is gone.
TEST_F(MainWindowTest, DuringAProcedureTheStripSaysTheStatusTheButtonsAreBusyAndAPauseMoves) {
    HWND window = Create();
    HWND strip = ::GetDlgItem(window, IDC_PROGRESS_STRIP);
    ASSERT_NE(strip, nullptr);
    const auto visible = [&] { return (::GetWindowLongPtrW(strip, GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_FALSE(visible());
    bool shown = false;
    std::wstring said;
    bool anyEnabled = true;
    int differentPictures = 0;
    actions_.onInstall = [&](UserInterface& ui) {
        ui.ShowProgress(L"正在写入 data.bin…", 27);
        said = TextOf(strip);
        anyEnabled = false;
        for (int id : {IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM, IDC_BUTTON3_INSTALL})
            anyEnabled = anyEnabled || ::IsWindowEnabled(Button(id));
        shown = visible();
        // The bar looked at from a timer that the pause itself dispatches.
        g_watched = window;
        g_barsSeen.clear();
        // A loaded machine may hand out few timer messages: short pauses until enough were seen.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, LookAtTheBar);
        const ULONGLONG start = ::GetTickCount64();
        do {
            ui.Wait(200);
            differentPictures = 0;
            for (size_t i = 1; i < g_barsSeen.size(); ++i)
                differentPictures += g_barsSeen[i] != g_barsSeen[i - 1];
        } while (differentPictures < 2 && ::GetTickCount64() - start < 5000);
        ::KillTimer(nullptr, timer);
    };
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(said, L"正在写入 data.bin… 27%");
    EXPECT_FALSE(anyEnabled) << "a button does not say it is busy";
    EXPECT_GE(differentPictures, 2) << "the bar stood still in the pause (" << g_barsSeen.size() << " looks)";
    for (int id : {IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM, IDC_BUTTON3_INSTALL})
        EXPECT_TRUE(::IsWindowEnabled(Button(id))) << id;
    EXPECT_TRUE(shown);
    EXPECT_FALSE(visible());
    EXPECT_EQ(TextOf(strip), L"");
}

TEST_F(MainWindowTest, ProgressStripShowsOnlyWhileAProcedureRuns) {
    HWND window = Create();
    const ClientPicture before(window);
    const int bottom = before.client().bottom - 1;
    const COLORREF barOutline = RGB(112, 138, 170);
    COLORREF during = 0;
    actions_.onInstall = [&](UserInterface& ui) {
        ui.ShowProgress(L"正在写入 Scene.pck", 50);
        during = ClientPicture(window).At(1, bottom);
        // No HideProgress(): the window takes the strip away itself when the procedure returns.
    };
    Click(IDC_BUTTON3_INSTALL);
    EXPECT_EQ(during, barOutline);
    EXPECT_NE(before.At(1, bottom), barOutline);
    EXPECT_EQ(ClientPicture(window).At(1, bottom), before.At(1, bottom));
}

// Under a high-contrast theme the strip is drawn in the system's colours only: the outline in the
// button text colour, the status line on the button face, the bar's filled part in the highlight
// colour and its empty part in the window colour. Wine's setting is always off, so it is handed
// in; switched off again, the scheme's colours come back.
TEST_F(MainWindowTest, ProgressStripFollowsHighContrast) {
    HWND window = Create();
    std::optional<ControlSkin> skin(std::in_place);
    ASSERT_TRUE(skin->InForce());
    const ClientPicture before(window);
    const int right = before.client().right, bottom = before.client().bottom - 1;
    const ProgressStripLayout layout = ProgressStripLayoutForDpi(SystemDpi());
    // The strip along the bottom edge: the status line (no text here), then the bar.
    const int statusY = before.client().bottom - layout.Height() + layout.statusLineHeight / 2;
    struct Seen {
        COLORREF outline, status, filled, empty;
    };
    const auto look = [&] {
        const ClientPicture now(window);
        const int barY = bottom - layout.barHeight / 2;
        return Seen{now.At(1, bottom), now.At(right / 2, statusY), now.At(right / 8, barY),
                    now.At(right - right / 8, barY)};
    };
    Seen high{}, normal{};
    actions_.onInstall = [&](UserInterface& ui) {
        SetSkinHighContrast(true);
        ui.ShowProgress(L"", 50);
        high = look();
        SetSkinHighContrast(false);
        ui.ShowProgress(L"", 50);
        normal = look();
    };
    Click(IDC_BUTTON3_INSTALL);
    skin.reset();
    EXPECT_EQ(high.outline, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(high.status, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(high.filled, ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(high.empty, ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(normal.outline, kSkinColours.outline);
    EXPECT_NE(normal.filled, ::GetSysColor(COLOR_HIGHLIGHT)) << "the test cannot tell the two looks apart";
}

LONG FontHeight(HFONT font) {
    LOGFONTW logFont{};
    ::GetObjectW(font, sizeof(logFont), &logFont);
    return logFont.lfHeight;
}

// What Windows sends when the window moves to a monitor of another scaling: the new DPI and the
// rectangle it suggests. Where the window fits the work area at that DPI it takes the suggested
// place; where it does not (200 % on this 1024 × 768 desktop), it is laid out for a lower DPI,
// buttons, font and strip together, and kept inside the work area. Going back to the system DPI
// must bring back the stock font.
TEST_F(MainWindowTest, DpiChangeScalesButtonsFontAndStripToWhatFitsTheWorkArea) {
    HWND window = Create();
    const HFONT stock = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_EQ(SystemDpi(), 96u) << "the cases below are for a 96-DPI system";
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    ASSERT_LT(work.right - work.left, Scale(kMainWindowWidth, 192)) << "the 200 % window would fit";
    struct Case {
        UINT dpi;
        RECT suggested;
        bool fits;
    };
    const Case cases[] = {
        {192, {20, 30, 1602, 969}, false},
        {120, {10, 20, 1001, 611}, true},
        {96, {115, 147, 909, 620}, true},
    };
    const COLORREF outline = kSkinColours.outline;
    const SIZE frameAt96 = WindowFrameSize(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        RECT suggested = c.suggested;
        ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));

        RECT rect;
        ::GetWindowRect(window, &rect);
        if (c.fits) {
            EXPECT_TRUE(::EqualRect(&rect, &c.suggested));
        } else {
            RECT inside;
            EXPECT_TRUE(::IntersectRect(&inside, &rect, &work) && ::EqualRect(&inside, &rect))
                << "not inside the work area";
        }
        // The DPI the content is laid out for, told by the client width: all the rest follows it.
        RECT client;
        ::GetClientRect(window, &client);
        UINT content = c.dpi;
        while (content > 96 && Scale(kMainWindowWidth - frameAt96.cx, content) != client.right) --content;
        EXPECT_EQ(content == c.dpi, c.fits) << "laid out for " << content << " DPI";
        HWND install = Button(IDC_BUTTON3_INSTALL);
        ::GetWindowRect(install, &rect);
        ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
        const RECT expected = ButtonRect(IDC_BUTTON3_INSTALL, content);
        EXPECT_TRUE(::EqualRect(&rect, &expected));

        for (int id : {IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM, IDC_BUTTON3_INSTALL}) {
            const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(Button(id), WM_GETFONT, 0, 0));
            if (content == 96) {
                EXPECT_EQ(font, stock) << id;
            } else {
                EXPECT_EQ(FontHeight(font), ::MulDiv(FontHeight(stock), content, 96)) << id;
            }
        }

        const int stripHeight = ProgressStripLayoutForDpi(content).Height();
        COLORREF stripTop = 0, aboveStrip = 0;
        actions_.onInstall = [&](UserInterface& ui) {
            ui.ShowProgress(L"正在写入 Scene.pck", 50);
            const ClientPicture painted(window);
            const int top = painted.client().bottom - stripHeight;
            stripTop = painted.At(1, top);
            aboveStrip = painted.At(1, top - 1);
        };
        Click(IDC_BUTTON3_INSTALL);
        EXPECT_EQ(stripTop, outline);
        EXPECT_NE(aboveStrip, outline);
    }
}

TEST_F(MainWindowTest, PictureGoesWherePlacedAndTheRestIsButtonFace) {
    HWND window = Create();
    const ClientPicture painted(window);
    const RECT& client = painted.client();
    // The client size follows the system's frame metrics (788x444 on Windows, 788x448 under
    // Wine 8, 788x441 under Wine 10); either way the picture is shrunk and the leftover rows (or,
    // where the client is flatter than the picture, columns) are filled.
    const PictureRect place = PlacePicture(client.right, client.bottom, 1280, 720);
    ASSERT_TRUE(place.height < client.bottom || place.width < client.right)
        << "the picture fills the client area " << client.right << "x" << client.bottom;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int wrongOutside = 0;
    int faceInside = 0;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const bool inside =
                x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            const bool isFace = painted.At(x, y) == face;
            if (!inside && !isFace) ++wrongOutside;
            if (inside && isFace) ++faceInside;
        }
    }
    EXPECT_EQ(wrongOutside, 0);
    EXPECT_LT(faceInside, place.width * place.height / 100) << "the picture was drawn, not the fill";
}

}  // namespace
}  // namespace velmora
