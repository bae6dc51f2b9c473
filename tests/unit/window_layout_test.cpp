// The main window's layout at 96 DPI and scaled: outer size, button rectangles, progress strip,
// and the window fitted to the work area.
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "app/dpi.h"

namespace velmora {
namespace {

// Each test here walks a table of cases, runs one layout function per row and compares the result
// with literal pixel values worked out beforehand. RECT has no comparison operator of its own, so
// rectangles are compared edge by edge through Same, while Text spells one out for the failure
// message. Sizes are compared one dimension at a time. SCOPED_TRACE puts the row's name or DPI
// into a failure, since the rows of a table share the same assertions.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "}";
}

// A button's width and height are scaled on their own and added to its scaled corner; scaling the
// far edge directly would differ. For the install button at 120 DPI the top is 309 and the height
// 38, so the bottom is 347, whereas 277 × 1.25 = 346.25 would give 346.
TEST(ButtonRect, ScaledFromTheNinetySixDpiPlaces) {
    struct Case {
        UINT dpi;
        RECT install, uninstall, forum;
        // Not simply the 96 DPI height scaled: at 120 DPI the table wants 31, where 24 × 1.25
        // would be 30.
        int stripHeight;
    };
    const Case cases[] = {
        {96, {672, 247, 772, 277}, {672, 315, 772, 345}, {672, 384, 772, 414}, 24},
        // 125 %: 247 × 1.25 = 308.75 and 30 × 1.25 = 37.5 round up; all three stay 125 × 38.
        {120, {840, 309, 965, 347}, {840, 394, 965, 432}, {840, 480, 965, 518}, 31},
        // 150 %: the halves 370.5 and 472.5 round away from zero.
        {144, {1008, 371, 1158, 416}, {1008, 473, 1158, 518}, {1008, 576, 1158, 621}, 36},
        {192, {1344, 494, 1544, 554}, {1344, 630, 1544, 690}, {1344, 768, 1544, 828}, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_PRED2(Same, ButtonRect(IDC_BUTTON3_INSTALL, c.dpi), c.install)
            << Text(ButtonRect(IDC_BUTTON3_INSTALL, c.dpi));
        EXPECT_PRED2(Same, ButtonRect(IDC_BUTTON1_UNINSTALL, c.dpi), c.uninstall)
            << Text(ButtonRect(IDC_BUTTON1_UNINSTALL, c.dpi));
        EXPECT_PRED2(Same, ButtonRect(IDC_BUTTON2_FORUM, c.dpi), c.forum)
            << Text(ButtonRect(IDC_BUTTON2_FORUM, c.dpi));
        // The room left under the lowest button is small: at 96 DPI the strip begins at 444 - 24 =
        // 420 and the button ends at 414, at 120 DPI it is 555 - 31 = 524 against 518.
        const ProgressStripLayout strip = ProgressStripLayoutForDpi(c.dpi);
        EXPECT_EQ(strip.Height(), c.stripHeight);
        // In the client area that the 794 × 473 window has on Windows at 96 DPI (788 × 444),
        // scaled alike, the strip stays clear of the lowest button.
        EXPECT_LE(c.forum.bottom, Scale(444, c.dpi) - strip.Height());
    }
    // An unknown control yields the all-zero rectangle at a scaled DPI too, with no offset or
    // minimum size mixed in.
    EXPECT_PRED2(Same, ButtonRect(IDCANCEL, 144), RECT{}) << "not one of the window's buttons";
}

TEST(WindowSizeForDpi, FixedAtNinetySixAndTheClientAreaScaledElsewhere) {
    struct Case {
        const char* name;
        UINT dpi;
        // The first frame is taken off the fixed 794 × 473 to find the client area, the second is
        // added once that area is scaled. At 96 DPI neither matters, which the row with a 16 × 39
        // frame pins down.
        SIZE frameAt96, frameAtDpi;
        SIZE expected;
    };
    // Frames as Wine 8.0 draws them: 3-pixel borders, a title bar of 22, 31 and 40 pixels.
    const Case cases[] = {
        {"96 DPI under Wine", 96, {6, 25}, {6, 25}, {794, 473}},
        {"96 DPI with any frame", 96, {16, 39}, {16, 39}, {794, 473}},
        // The 788 × 448 client area becomes 1182 × 672; the frame adds 6 × 34.
        {"150 % under Wine", 144, {6, 25}, {6, 34}, {1188, 706}},
        {"200 % under Wine", 192, {6, 25}, {6, 43}, {1582, 939}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SIZE size = WindowSizeForDpi(c.dpi, c.frameAt96, c.frameAtDpi);
        EXPECT_EQ(size.cx, c.expected.cx);
        EXPECT_EQ(size.cy, c.expected.cy);
    }
}

// The expected DPI is the highest whole value, from 96 up to the window's own, at which scaled
// client area plus frame fits both ways. Below 96 it does not go, even if the window then
// overhangs the work area.
TEST(FitWindowToWorkArea, ScaledLessWhereTheScaledWindowWouldNotFit) {
    struct Case {
        const char* name;
        UINT dpi;
        SIZE frameAtDpi, workArea;
        // Only the content shrinks; the frame keeps the size it has at the window's own DPI. Hence
        // the last row expects 448 + 34 = 482 for the height, not the fixed 473.
        WindowFit expected;
    };
    // Frames as Wine 8.0 draws them; at 96 DPI 6 × 25, so the client area there is 788 × 448.
    const Case cases[] = {
        {"96 DPI fits", 96, {6, 25}, {1024, 768}, {96, {794, 473}}},
        {"96 DPI on a smaller screen keeps its fixed size", 96, {6, 25}, {640, 480}, {96, {794, 473}}},
        {"125 % fits as it is", 120, {6, 31}, {1024, 768}, {120, {991, 591}}},
        {"150 % fits a larger screen as it is", 144, {6, 34}, {1920, 1040}, {144, {1188, 706}}},
        // 788 × 124 / 96 = 1017.8 gives 1018, the frame 1024; at 125 it would be 1032.
        {"150 % on 1024 × 768: the width decides", 144, {6, 34}, {1024, 768}, {124, {1024, 613}}},
        {"200 % on 1024 × 768", 192, {6, 43}, {1024, 768}, {124, {1024, 622}}},
        // 448 × 121 / 96 = 564.7 gives 565, the frame 599; at 122 it would be 603.
        {"150 % on a wide, low work area: the height decides", 144, {6, 34}, {1280, 600}, {121, {999, 599}}},
        {"150 % where not even 96 fits: laid out for 96, in the frame of 150 %",
         144,
         {6, 34},
         {640, 480},
         {96, {794, 482}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame at 96 DPI is the same 6 × 25 for all rows, so client areas derive from 788 ×
        // 448 throughout.
        const WindowFit fit = FitWindowToWorkArea(c.dpi, {6, 25}, c.frameAtDpi, c.workArea);
        EXPECT_EQ(fit.contentDpi, c.expected.contentDpi);
        EXPECT_EQ(fit.size.cx, c.expected.size.cx);
        EXPECT_EQ(fit.size.cy, c.expected.size.cy);
    }
}

// The axes are handled apart: one on which the window is too large stays untouched while the other
// may still move. In the 1188 × 706 row the left edge stays at -82, but the bottom, 9 pixels too
// low at 737, brings the top from 31 to 22. A window exactly as wide as the work area counts as
// fitting.
TEST(KeepInWorkArea, MovedTheLeastOnEachAxisOnWhichItFits) {
    struct Case {
        const char* name;
        // Width and height are the same in window and expected: the function may move a window but
        // not resize it.
        RECT window, workArea, expected;
    };
    const RECT belowTaskbar = {0, 0, 1024, 728};
    const Case cases[] = {
        {"inside already", {115, 147, 909, 620}, belowTaskbar, {115, 147, 909, 620}},
        {"reaching under the taskbar", {115, 300, 909, 773}, belowTaskbar, {115, 255, 909, 728}},
        {"above a work area that starts lower", {115, 10, 909, 483}, {0, 40, 1024, 768}, {115, 40, 909, 513}},
        {"as wide as the work area, off its left edge",
         {-10, 100, 1014, 713},
         belowTaskbar,
         {0, 100, 1024, 713}},
        {"too wide: only moved up", {-82, 31, 1106, 737}, belowTaskbar, {-82, 22, 1106, 728}},
        {"too wide for a 640 × 480 screen, and high enough",
         {-77, 3, 717, 476},
         {0, 0, 640, 480},
         {-77, 3, 717, 476}},
        {"on a second monitor to the left",
         {-900, 100, -106, 573},
         {-1280, 0, 0, 1024},
         {-900, 100, -106, 573}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT kept = KeepInWorkArea(c.window, c.workArea);
        EXPECT_PRED2(Same, kept, c.expected) << Text(kept);
    }
}

}  // namespace
}  // namespace velmora
