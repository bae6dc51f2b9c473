// The 96-DPI numbers of the main window and their scaling.
#include "app/window_layout.h"

#include "app/control_ids.h"
#include "app/dpi.h"

namespace velmora {

namespace {

struct ButtonAt96 {
    int id;
    int left;
    int top;
};
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;
// One column near the right edge: install at the top, uninstall in the middle, the forum below.
constexpr ButtonAt96 kButtonsAt96[] = {
    {IDC_BUTTON3_INSTALL, 672, 247},
    {IDC_BUTTON1_UNINSTALL, 672, 315},
    {IDC_BUTTON2_FORUM, 672, 384},
};

// The lowest button ends at 414 in a client area 444 high, so the 24-pixel strip never runs under
// one; scaled alike, it still does not.
constexpr ProgressStripLayout kStripAt96 = {18, 6, 1, 8};

}  // namespace

SIZE WindowSizeForDpi(UINT dpi, SIZE frameAt96, SIZE frameAtDpi) {
    if (dpi == kDefaultDpi) return {kMainWindowWidth, kMainWindowHeight};
    const int clientWidth = Scale(kMainWindowWidth - frameAt96.cx, dpi);
    const int clientHeight = Scale(kMainWindowHeight - frameAt96.cy, dpi);
    return {clientWidth + frameAtDpi.cx, clientHeight + frameAtDpi.cy};
}

RECT ButtonRect(int id, UINT dpi) {
    for (const ButtonAt96& button : kButtonsAt96) {
        if (button.id != id) continue;
        const int left = Scale(button.left, dpi);
        const int top = Scale(button.top, dpi);
        return {left, top, left + Scale(kButtonWidth, dpi), top + Scale(kButtonHeight, dpi)};
    }
    return {};
}

ProgressStripLayout ProgressStripLayoutForDpi(UINT dpi) {
    return {Scale(kStripAt96.statusLineHeight, dpi), Scale(kStripAt96.barHeight, dpi),
            Scale(kStripAt96.lineWidth, dpi), Scale(kStripAt96.textInset, dpi)};
}

}  // namespace velmora
