// ControlSkin: which buttons it takes over, now and later, how it lets go, and what it draws.
#include "app/control_skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "base/owners.h"

namespace velmora {
namespace {

bool IsSkinned(HWND window) {
    return ::GetWindowLongPtrW(window, GWLP_WNDPROC) !=
           static_cast<LONG_PTR>(::GetClassLongPtrW(window, GCLP_WNDPROC));
}

// A hidden top-level window to hold test buttons; the skin is taken off again afterwards.
class ControlSkinTest : public ::testing::Test {
   protected:
    void SetUp() override {
        host_ = ::CreateWindowExW(0, L"STATIC", L"skin host", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        skin_.reset();
        ::DestroyWindow(host_);
    }
    // Puts the skin on, in place of the one before; true when it is in force.
    bool Apply() { return skin_.emplace().InForce(); }
    HWND AddButton(DWORD type, const wchar_t* caption = L"按钮") {
        return ::CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | type, 0, 0, 100, 30, host_,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }

    HWND host_ = nullptr;
    std::optional<ControlSkin> skin_;
};

TEST_F(ControlSkinTest, TakesOverPushButtonsBeforeAndAfterAndGivesThemBack) {
    HWND push = AddButton(BS_PUSHBUTTON);
    HWND defaultPush = AddButton(BS_DEFPUSHBUTTON);
    HWND check = AddButton(BS_AUTOCHECKBOX);
    HWND group = AddButton(BS_GROUPBOX);
    for (HWND w : {push, defaultPush, check, group}) ASSERT_FALSE(IsSkinned(w));

    EXPECT_TRUE(Apply());
    EXPECT_TRUE(IsSkinned(push));
    EXPECT_TRUE(IsSkinned(defaultPush));
    EXPECT_FALSE(IsSkinned(check));
    EXPECT_FALSE(IsSkinned(group));

    HWND laterPush = AddButton(BS_PUSHBUTTON | BS_MULTILINE);
    HWND laterRadio = AddButton(BS_AUTORADIOBUTTON);
    EXPECT_TRUE(IsSkinned(laterPush));
    EXPECT_FALSE(IsSkinned(laterRadio));

    skin_.reset();
    for (HWND w : {push, defaultPush, laterPush}) EXPECT_FALSE(IsSkinned(w));
    EXPECT_FALSE(IsSkinned(AddButton(BS_PUSHBUTTON))) << "no hook left behind";
}

TEST_F(ControlSkinTest, PuttingTheSkinOnAgainLeavesOneSubclassThatComesOffCleanly) {
    HWND push = AddButton(BS_PUSHBUTTON);
    const LONG_PTR original = ::GetWindowLongPtrW(push, GWLP_WNDPROC);
    for (int time = 0; time < 3; ++time) EXPECT_TRUE(Apply()) << time;
    skin_.reset();
    EXPECT_EQ(::GetWindowLongPtrW(push, GWLP_WNDPROC), original);
}

// A skin made while another is in force takes its place; the one before then owns nothing, and
// destroying it later leaves the new one on.
TEST_F(ControlSkinTest, ANewSkinTakesThePlaceOfTheOneBefore) {
    HWND push = AddButton(BS_PUSHBUTTON);
    const LONG_PTR original = ::GetWindowLongPtrW(push, GWLP_WNDPROC);
    std::optional<ControlSkin> before(std::in_place);
    ASSERT_TRUE(before->InForce());
    ASSERT_TRUE(Apply());
    EXPECT_FALSE(before->InForce());
    before.reset();
    EXPECT_TRUE(skin_->InForce());
    EXPECT_TRUE(IsSkinned(push));
    EXPECT_TRUE(IsSkinned(AddButton(BS_PUSHBUTTON))) << "the hook of the new skin is still set";
    skin_.reset();
    EXPECT_EQ(::GetWindowLongPtrW(push, GWLP_WNDPROC), original);
}

// Draws a button through WM_PRINTCLIENT into a 32-bit bitmap and reads pixels back.
class ButtonPicture {
   public:
    explicit ButtonPicture(HWND button) {
        BITMAPINFO format{};
        format.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -30, 1, 32, BI_RGB};
        void* bits = nullptr;
        bitmap_.Reset(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc_.Reset(::CreateCompatibleDC(nullptr));
        ScopedSelectObject select(dc_.Get(), bitmap_.Get());
        ::SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_.Get()), PRF_CLIENT);
        ::GdiFlush();
        bits_ = static_cast<const unsigned char*>(bits);
    }
    COLORREF At(int x, int y) const {
        const unsigned char* p = bits_ + (y * 100 + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }

   private:
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    const unsigned char* bits_ = nullptr;
};

int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

TEST_F(ControlSkinTest, DrawsOutlineAndGradientFace) {
    HWND push = AddButton(BS_PUSHBUTTON);
    ASSERT_TRUE(Apply());
    const ButtonPicture picture(push);
    EXPECT_EQ(picture.At(0, 15), kSkinColours.outline);
    EXPECT_EQ(picture.At(99, 0), kSkinColours.outline);
    // Left of the caption: the face runs from the light top colour to the darker bottom one,
    // which only a real gradient (msimg32 found in the system folder) gives.
    EXPECT_GT(Brightness(picture.At(2, 2)), Brightness(picture.At(2, 27)));
}

TEST_F(ControlSkinTest, DisabledButtonIsGrey) {
    HWND push = AddButton(BS_PUSHBUTTON);
    ::EnableWindow(push, FALSE);
    ASSERT_TRUE(Apply());
    const ButtonPicture picture(push);
    EXPECT_EQ(picture.At(0, 15), kSkinColours.disabledOutline);
    EXPECT_EQ(picture.At(2, 2), kSkinColours.disabledFace);
}

TEST(ChooseSkinDrawing, HighContrastTakesTheSystemColoursAndASolidFocus) {
    const SystemButtonColours system = {RGB(1, 2, 3), RGB(250, 251, 252), RGB(9, 99, 199), RGB(77, 78, 79)};
    const SkinColours& own = kSkinColours;
    const SkinDrawing plain = ChooseSkinDrawing(own, false, system);
    EXPECT_EQ(std::memcmp(&plain.colours, &own, sizeof own), 0) << "the skin's colours as they are";
    EXPECT_FALSE(plain.solidFocus);

    const SkinDrawing high = ChooseSkinDrawing(own, true, system);
    const SkinColours& c = high.colours;
    for (COLORREF face :
         {c.faceTop, c.faceBottom, c.hotTop, c.hotBottom, c.pressedTop, c.pressedBottom, c.disabledFace})
        EXPECT_EQ(face, system.face);
    EXPECT_EQ(c.outline, system.text);
    EXPECT_EQ(c.text, system.text);
    EXPECT_EQ(c.disabledOutline, system.grayText);
    EXPECT_EQ(c.disabledText, system.grayText);
    EXPECT_TRUE(high.solidFocus);
    EXPECT_EQ(high.focus, system.highlight);
}

// The setting is handed in, since Wine's SPI_GETHIGHCONTRAST always says off.
TEST_F(ControlSkinTest, HighContrastDrawsSystemColoursAndAFocusFrameThatAlwaysShows) {
    HWND push = AddButton(BS_PUSHBUTTON);
    ASSERT_TRUE(Apply());
    ::SetFocus(push);
    ASSERT_EQ(::GetFocus(), push);
    // The keyboard has not been used: the ordinary look hides the focus frame.
    ::SendMessageW(push, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    const int focusAt = SkinInsetsForDpi(96).focus;
    {
        const ButtonPicture own(push);
        EXPECT_EQ(own.At(0, 15), kSkinColours.outline);
        EXPECT_NE(own.At(focusAt, 15), ::GetSysColor(COLOR_HIGHLIGHT));
    }
    SetSkinHighContrast(true);
    {
        const ButtonPicture high(push);
        EXPECT_EQ(high.At(0, 15), ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(high.At(2, 2), ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(high.At(2, 27), ::GetSysColor(COLOR_BTNFACE)) << "a flat face, no gradient";
        EXPECT_EQ(high.At(focusAt, 15), ::GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(high.At(99 - focusAt, 15), ::GetSysColor(COLOR_HIGHLIGHT));
    }
    // A theme change reads the setting again; Wine's says off, so the skin's own colours come back.
    ::SendMessageW(push, WM_THEMECHANGED, 0, 0);
    const ButtonPicture back(push);
    EXPECT_EQ(back.At(0, 15), kSkinColours.outline);
}

TEST(SkinInsetsForDpi, OutlineMarginsAndFocusFrameScale) {
    struct Case {
        UINT dpi;
        SkinInsets expected;
    };
    const Case cases[] = {
        {96, {1, 4, 2, 3, 1}},
        {144, {2, 6, 3, 5, 2}},  // 1.5 and 4.5 round away from zero
        {192, {2, 8, 4, 6, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const SkinInsets insets = SkinInsetsForDpi(c.dpi);
        EXPECT_EQ(insets.outline, c.expected.outline);
        EXPECT_EQ(insets.textX, c.expected.textX);
        EXPECT_EQ(insets.textY, c.expected.textY);
        EXPECT_EQ(insets.focus, c.expected.focus);
        EXPECT_EQ(insets.pressedShift, c.expected.pressedShift);
    }
}

// Message box buttons are made by the system from a dialog template, with the class given as
// an atom: the box is inspected from a timer that fires inside its modal loop, then closed.
struct BoxInspection {
    bool found = false;
    int buttons = 0;
    int skinnedButtons = 0;
};
BoxInspection g_inspection;

BOOL CALLBACK CountButton(HWND child, LPARAM box) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    // Only the visible ones: the system may keep unused buttons of the template hidden.
    if (::lstrcmpiW(name, L"Button") == 0 && ::IsWindowVisible(child)) {
        ++g_inspection.buttons;
        if (IsSkinned(child)) ++g_inspection.skinnedButtons;
        ::PostMessageW(reinterpret_cast<HWND>(box), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(child), BN_CLICKED),
                       reinterpret_cast<LPARAM>(child));
    }
    return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (::lstrcmpW(name, L"#32770") != 0 || !::IsWindowVisible(window)) return TRUE;
    g_inspection.found = true;
    ::EnumChildWindows(window, CountButton, reinterpret_cast<LPARAM>(window));
    return FALSE;
}

void CALLBACK InspectBox(HWND, UINT, UINT_PTR timer, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, 0);
    if (g_inspection.found) ::KillTimer(nullptr, timer);
}

TEST_F(ControlSkinTest, MessageBoxButtonsAreSkinned) {
    MSG stale;
    while (::PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
    }  // a queued quit would end the box at once
    ASSERT_TRUE(Apply());
    g_inspection = {};
    ASSERT_NE(::SetTimer(nullptr, 0, 20, InspectBox), 0u);
    ::MessageBoxW(nullptr, L"skin", L"skin test", MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(g_inspection.found);
    EXPECT_EQ(g_inspection.buttons, 1);
    EXPECT_EQ(g_inspection.skinnedButtons, 1);
}

}  // namespace
}  // namespace velmora
