// The main window at 100 %, 150 % and 200 % scaling, set through Wine's DPI setting: its size, place,
// buttons and what it draws at 150 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/control_ids.h"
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

// The major version of the Wine the tests run under (0 outside Wine), from ntdll's wine_get_version.
int WineMajorVersion() {
    using Version = const char* __cdecl();
    const auto version =
        reinterpret_cast<Version*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"));
    return version ? std::atoi(version()) : 0;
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

struct GeometryCase {
    UINT dpi;
    RECT install, uninstall, forum;  // in the client area
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.dpi << " DPI"; }

const GeometryCase kGeometryCases[] = {
    {96, {672, 247, 772, 277}, {672, 315, 772, 345}, {672, 384, 772, 414}},
    // 150 %: 247 × 1.5 = 370.5 and 315 × 1.5 = 472.5 round up.
    {144, {1008, 371, 1158, 416}, {1008, 473, 1158, 518}, {1008, 576, 1158, 621}},
    {192, {1344, 494, 1544, 554}, {1344, 630, 1544, 690}, {1344, 768, 1544, 828}},
};

class ScaledGeometryTest : public ScaledWindowTest, public ::testing::WithParamInterface<GeometryCase> {
   protected:
    UINT Dpi() const override { return GetParam().dpi; }
};

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "}";
}

TEST_P(ScaledGeometryTest, WindowAndButtonsScaleWithTheDpi) {
    const GeometryCase& c = GetParam();
    // Wine took the setting: the installer's window reports the DPI, and lays itself out for it.
    const auto dpiForWindow = User32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
    ASSERT_NE(dpiForWindow, nullptr);
    EXPECT_EQ(dpiForWindow(window_), c.dpi);

    const RECT outer = ScreenRect(window_);
    const RECT client = ClientScreenRect(window_);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    const SIZE frameAt96 = FrameAt(96), frame = FrameAt(c.dpi);
    if (c.dpi == 96) {
        EXPECT_EQ(width, 794);
        EXPECT_EQ(height, 473);
    }
    // The client area that 794 × 473 leaves at 96 DPI, scaled; the title bar is Wine's own for the DPI.
    EXPECT_EQ(client.right - client.left, ::MulDiv(794 - frameAt96.cx, c.dpi, 96));
    EXPECT_EQ(client.bottom - client.top, ::MulDiv(473 - frameAt96.cy, c.dpi, 96));
    EXPECT_EQ(width, client.right - client.left + frame.cx);
    EXPECT_EQ(height, client.bottom - client.top + frame.cy);
    // Centred on the screen in the same pixels, and not pulled onto it where it is larger.
    EXPECT_EQ(outer.left, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(outer.top, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2);

    const std::pair<int, RECT> buttons[] = {
        {IDC_BUTTON3_INSTALL, c.install}, {IDC_BUTTON1_UNINSTALL, c.uninstall}, {IDC_BUTTON2_FORUM, c.forum}};
    for (const auto& [id, expected] : buttons) {
        const RECT rect = RectInParentClient(Button(id));
        EXPECT_TRUE(::EqualRect(&rect, &expected)) << Utf8(WindowText(Button(id))) << " at " << Text(rect);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledGeometryTest, ::testing::ValuesIn(kGeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                             return "At" + std::to_string(info.param.dpi);
                         });

class ScaledPictureTest : public ScaledWindowTest {
   protected:
    UINT Dpi() const override { return 144; }

    void PaintAgain() const {
        ::RedrawWindow(window_, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        WaitUntilPainted(window_);
    }

    // What of the window is on the screen once its left edge has been moved to about `left`.
    struct Part {
        Image image;
        int firstColumn = 0;  // the window's column shown in the image's first one
    };
    Part CaptureWithLeftNear(int left) {
        // The driver is aware of the DPI (SetUp), so the place is given in the screen's pixels.
        const RECT before = ScreenRect(window_);
        ::SetWindowPos(window_, nullptr, left, before.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // What was off the screen comes back black until the installer has painted it again: on
        // a loaded machine that can take longer than the settling's pause, and two black pictures
        // in a row look settled. So the whole window is painted now, and taken once no part of it
        // waits to be painted.
        PaintAgain();
        const RECT now = ScreenRect(window_);
        const RECT shown = {std::max(now.left, 0L), now.top,
                            std::min(now.right, static_cast<LONG>(::GetSystemMetrics(SM_CXSCREEN))),
                            now.bottom};
        if (now.top < 0 || now.bottom > ::GetSystemMetrics(SM_CYSCREEN)) return {};
        return {CaptureSettled(shown), static_cast<int>(shown.left - now.left)};
    }

    // The whole window, wider than the 1024-pixel screen at 150 %: taken in two parts, with the
    // window moved so that first its left edge and then its right edge is on the screen.
    Image CaptureWholeWindow() {
        const RECT outer = ScreenRect(window_);
        const int width = outer.right - outer.left, height = outer.bottom - outer.top;
        const Part left = CaptureWithLeftNear(0);
        const Part right = CaptureWithLeftNear(::GetSystemMetrics(SM_CXSCREEN) - width - 1);
        if (left.image.Height() != height || right.image.Height() != height || left.firstColumn != 0 ||
            right.firstColumn > left.image.Width() || right.firstColumn + right.image.Width() < width)
            return {};
        Image whole(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                whole.At(x, y) =
                    x < left.image.Width() ? left.image.At(x, y) : right.image.At(x - right.firstColumn, y);
            }
        }
        return whole;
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
    // Measured under Wine 10.0: with the window moved so that a part of it is off the screen,
    // the picture taken of the part on it shows the client area black while the title bar is
    // drawn, and waiting for the picture to settle does not change that.
    if (WineMajorVersion() >= 10)
        GTEST_SKIP()
            << "under Wine " << WineMajorVersion()
            << " a window moved partly off the screen is taken black, so it cannot be taken in two parts";
    ParkMousePointer();
    RECT client = ClientScreenRect(window_);
    const RECT outer = ScreenRect(window_);
    ::OffsetRect(&client, -outer.left, -outer.top);  // in the picture of the whole window
    const int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
    const Image picture = CaptureWholeWindow();
    ASSERT_FALSE(picture.Empty()) << "the window could not be taken in two parts";
    ASSERT_TRUE(SavePng(picture, ArtifactPath(L"window-144dpi.png")));

    // The 1280 × 720 picture shrunk to fit, centred, button face in the margins: the rule of the
    // 96-DPI window in the larger pixels. Under Wine 8 the width decides (1182 × 672 gives
    // 1182 × 664 at y 4, margins above and below); Wine 10's taller title bar leaves 1182 × 662,
    // where the height decides (1176 × 662 at x 3, margins left and right).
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
