// The main window at 100 %, 150 % and 200 % scaling, set through Wine's DPI setting: its size, place,
// buttons, how it fits the 1024 × 768 screen and what it draws at 150 %.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/control_ids.h"
#include "tests/gui/browser_recorder.h"
#include "tests/gui/driver.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"

namespace velmora::gui {
namespace {

// Wine 8 reads the DPI from this value when a process starts: the installer started after it is
// written runs at that DPI, while this driver keeps the one it started with. Wine 10 reads it
// when its session starts: tests/wine-run.sh starts a new one at the DPI the test names
// (VELMORA_SESSION_DPI, set in tests/gui/CMakeLists.txt).
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// Sets the DPI for the programs started while it lives, and puts the value as it was (or its
// absence) back at the end, so a failing test leaves the prefix as the other tests expect it.
class DpiSetting {
   public:
    explicit DpiSetting(DWORD dpi) {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                              nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD value = 0, type = 0, size = sizeof value;
        if (::RegQueryValueExW(key_, kLogPixels, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            before_ = value;
        ready_ = Write(dpi);
    }
    ~DpiSetting() {
        if (!key_) return;
        if (before_) {
            Write(*before_);
        } else {
            ::RegDeleteValueW(key_, kLogPixels);
        }
        ::RegCloseKey(key_);
    }
    DpiSetting(const DpiSetting&) = delete;
    DpiSetting& operator=(const DpiSetting&) = delete;

    bool Ready() const { return ready_; }

   private:
    bool Write(DWORD dpi) {
        return ::RegSetValueExW(key_, kLogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                sizeof dpi) == ERROR_SUCCESS;
    }

    HKEY key_ = nullptr;
    std::optional<DWORD> before_;
    bool ready_ = false;
};

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// Newer than the Windows version the build targets, so taken from user32 by name.
template <typename Function>
Function* User32Function(const char* name) {
    return reinterpret_cast<Function*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name));
}

// The frame and title bar Wine draws around a client area at `dpi`.
SIZE FrameAt(UINT dpi) {
    const auto adjust =
        User32Function<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    RECT rect{};
    EXPECT_TRUE(adjust && adjust(&rect, kWindowStyle, FALSE, 0, dpi));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Starts the installer at the DPI the test gives, with its main window up, and puts the DPI back
// once the installer has gone.
class ScaledWindowTest : public MainWindowTest {
   protected:
    virtual UINT Dpi() const = 0;
    void SetUp() override {
        // The driver sees the installer's window in the screen's own pixels: a driver unaware of
        // the DPI gets coordinates scaled to 96 DPI under Wine 10, as under Windows.
        if (const auto aware =
                User32Function<BOOL WINAPI(DPI_AWARENESS_CONTEXT)>("SetProcessDpiAwarenessContext"))
            aware(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        dpi_ = std::make_unique<DpiSetting>(Dpi());
        ASSERT_TRUE(dpi_->Ready()) << "could not write HKCU\\Control Panel\\Desktop\\LogPixels";
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        dpi_.reset();
    }

   private:
    std::unique_ptr<DpiSetting> dpi_;
};

// The buttons' places in the client area at 96 DPI.
struct ButtonPlace {
    int id;
    int left, top;
};
constexpr ButtonPlace kButtonPlaces[] = {
    {IDC_BUTTON3_INSTALL, 672, 247}, {IDC_BUTTON1_UNINSTALL, 672, 315}, {IDC_BUTTON2_FORUM, 672, 384}};

class ScaledGeometryTest : public ScaledWindowTest, public ::testing::WithParamInterface<UINT> {
   protected:
    UINT Dpi() const override { return GetParam(); }
};

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "}";
}

// The window on the 1024 × 768 screen: at 96 DPI its fixed 794 × 473; at 150 % and 200 %, where
// the scaled window would be wider than the screen, scaled as far as it fits the work area,
// picture and buttons together, and every button on the screen takes a click.
TEST_P(ScaledGeometryTest, WindowAndButtonsScaleWithTheDpiAsFarAsTheWorkAreaHolds) {
    const UINT dpi = GetParam();
    // Wine took the setting: the installer's window reports the DPI, and lays itself out for it.
    const auto dpiForWindow = User32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
    ASSERT_NE(dpiForWindow, nullptr);
    EXPECT_EQ(dpiForWindow(window_), dpi);

    const RECT outer = ScreenRect(window_);
    const RECT client = ClientScreenRect(window_);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
    const SIZE frameAt96 = FrameAt(96), frame = FrameAt(dpi);
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    if (dpi == 96) {
        EXPECT_EQ(width, 794);
        EXPECT_EQ(height, 473);
        // Centred on the screen.
        EXPECT_EQ(outer.left, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        EXPECT_EQ(outer.top, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    }
    // The client area that 794 × 473 leaves at 96 DPI, scaled for the DPI the content is laid out
    // for (told by the width); the title bar is Wine's own for the window's DPI.
    const auto scaledClient = [&](UINT content) {
        return SIZE{::MulDiv(794 - frameAt96.cx, content, 96), ::MulDiv(473 - frameAt96.cy, content, 96)};
    };
    UINT content = dpi;
    while (content > 96 && scaledClient(content).cx != clientWidth) --content;
    SCOPED_TRACE("laid out for " + std::to_string(content) + " DPI");
    EXPECT_EQ(clientWidth, scaledClient(content).cx);
    EXPECT_EQ(clientHeight, scaledClient(content).cy);
    EXPECT_EQ(width, clientWidth + frame.cx);
    EXPECT_EQ(height, clientHeight + frame.cy);
    // Inside the work area, and as large as fits it: one DPI more would not.
    RECT inside;
    EXPECT_TRUE(::IntersectRect(&inside, &outer, &work) && ::EqualRect(&inside, &outer))
        << "the window at " << Text(outer) << " is not inside the work area " << Text(work);
    if (content < dpi) {
        const SIZE larger = scaledClient(content + 1);
        EXPECT_TRUE(larger.cx + frame.cx > work.right - work.left ||
                    larger.cy + frame.cy > work.bottom - work.top)
            << "scaled down further than the work area needs";
    }

    for (const ButtonPlace& place : kButtonPlaces) {
        const int left = ::MulDiv(place.left, content, 96), top = ::MulDiv(place.top, content, 96);
        const RECT expected = {left, top, left + ::MulDiv(100, content, 96), top + ::MulDiv(30, content, 96)};
        const RECT rect = RectInParentClient(Button(place.id));
        EXPECT_TRUE(::EqualRect(&rect, &expected))
            << Utf8(WindowText(Button(place.id))) << " at " << Text(rect);
    }
    // The lowest button, clicked with the mouse where it is on the screen.
    BrowserRecorder browser;
    ASSERT_TRUE(browser.Ready());
    ASSERT_TRUE(ClickWithMouse(window_, Button(IDC_BUTTON2_FORUM)));
    EXPECT_TRUE(run_->WaitUntil([&] { return !browser.Addresses().empty(); }))
        << "the click on the forum button did not reach it; seen:" << run_->EventsText();
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledGeometryTest, ::testing::Values(96u, 144u, 192u),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                             return "At" + std::to_string(info.param);
                         });

class ScaledPictureTest : public ScaledWindowTest {
   protected:
    UINT Dpi() const override { return 144; }

    void PaintAgain() const {
        ::RedrawWindow(window_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WaitUntilPainted(window_);
    }
};

// How many rows of `area` hold dark caption ink: the face is light blue, the caption dark blue.
int InkRows(const Image& picture, const RECT& area) {
    int rows = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        bool ink = false;
        for (int x = area.left; x < area.right && !ink; ++x) {
            const Rgb p = picture.At(x, y);
            ink = p.red + p.green + p.blue < 400;
        }
        if (ink) ++rows;
    }
    return rows;
}

TEST_F(ScaledPictureTest, PictureButtonsAndCaptionsAreDrawnAtTheScale) {
    ParkMousePointer();
    RECT client = ClientScreenRect(window_);
    const RECT outer = ScreenRect(window_);
    ::OffsetRect(&client, -outer.left, -outer.top);  // in the picture of the whole window
    const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
    // The whole window is on the screen: it is scaled to fit the work area.
    PaintAgain();
    const Image picture = CaptureSettled(outer);
    ASSERT_FALSE(picture.Empty()) << "the window could not be taken";
    ASSERT_TRUE(SavePng(picture, ArtifactPath(L"window-144dpi.png")));

    // The 1280 × 720 picture shrunk to fit, centred, button face in the margins: the rule of the
    // 96-DPI window in the larger pixels. Under Wine 8 the width decides (the 1018 × 579 client
    // area of the window fitted to 1024 × 768 gives 1018 × 572 at y 3, margins above and below);
    // where a taller title bar leaves less height, the height may decide (margins left and right).
    const bool widthDecides = clientWidth * 720 < clientHeight * 1280;
    const int drawnWidth = widthDecides ? clientWidth : 1280 * clientHeight / 720;
    const int drawnHeight = widthDecides ? 720 * clientWidth / 1280 : clientHeight;
    const int left = client.left + (clientWidth - drawnWidth) / 2;
    const int top = client.top + (clientHeight - drawnHeight) / 2;
    const Rgb face = FromColorRef(::GetSysColor(COLOR_BTNFACE));
    const auto isFace = [&](Rgb p) { return p == face; };
    const RECT drawn = {left, top, left + drawnWidth, top + drawnHeight};
    const RECT before = widthDecides ? RECT{client.left, client.top, client.right, top}
                                     : RECT{client.left, client.top, left, client.bottom};
    const RECT after = widthDecides ? RECT{client.left, drawn.bottom, client.right, client.bottom}
                                    : RECT{drawn.right, client.top, client.right, client.bottom};
    ASSERT_FALSE(::IsRectEmpty(&before) || ::IsRectEmpty(&after)) << "no margin to look at";
    EXPECT_EQ(ShareOfPixels(picture, before, isFace), 1.0);
    EXPECT_EQ(ShareOfPixels(picture, after, isFace), 1.0);
    EXPECT_LT(ShareOfPixels(picture, drawn, isFace), 0.05)
        << "the picture is not drawn across the client area";

    // Scheme 1's outline, two pixels wide at 150 %, then the light face. The caption's ink is
    // taller than the 11 pixels that the 96-DPI font could ever give.
    const Rgb outline = {112, 138, 170};
    for (int id : {IDC_BUTTON3_INSTALL, IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM}) {
        SCOPED_TRACE(Utf8(WindowText(Button(id))));
        RECT button = RectInParentClient(Button(id));
        ::OffsetRect(&button, client.left, client.top);
        const int middle = (button.top + button.bottom) / 2;
        EXPECT_EQ(picture.At(button.left, middle), outline);
        EXPECT_EQ(picture.At(button.left + 1, middle), outline);
        EXPECT_NE(picture.At(button.left + 2, middle), outline);
        EXPECT_EQ(picture.At(button.right - 2, button.top + 1), outline);
        EXPECT_NE(picture.At(button.right - 3, button.top + 2), outline);
        RECT inside = button;
        ::InflateRect(&inside, -6, -6);
        EXPECT_GT(InkRows(picture, inside), 11);
    }
}

}  // namespace
}  // namespace velmora::gui
