// The main window's layout at 96 DPI and scaled: outer size, button rectangles, progress strip.
#include "app/window_layout.h"

#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "app/dpi.h"

namespace velmora {
namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + "}";
}

TEST(ButtonRect, ScaledFromTheNinetySixDpiPlaces) {
    struct Case {
        UINT dpi;
        RECT install, uninstall, forum;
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
        const ProgressStripLayout strip = ProgressStripLayoutForDpi(c.dpi);
        EXPECT_EQ(strip.Height(), c.stripHeight);
        // In the client area that the 794 × 473 window has on Windows at 96 DPI (788 × 444),
        // scaled alike, the strip stays clear of the lowest button.
        EXPECT_LE(c.forum.bottom, Scale(444, c.dpi) - strip.Height());
    }
    EXPECT_PRED2(Same, ButtonRect(IDCANCEL, 144), RECT{}) << "not one of the window's buttons";
}

TEST(WindowSizeForDpi, FixedAtNinetySixAndTheClientAreaScaledElsewhere) {
    struct Case {
        const char* name;
        UINT dpi;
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

}  // namespace
}  // namespace velmora
