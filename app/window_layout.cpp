// The 96-DPI numbers of the main window and their scaling.
#include "app/window_layout.h"

#include "app/dpi.h"
#include "app/main_buttons.h"

namespace velmora {

namespace {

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
    const MainButton* button = FindMainButton(id);
    if (!button) return {};
    const int left = Scale(button->left, dpi);
    const int top = Scale(button->top, dpi);
    return {left, top, left + Scale(kMainButtonSize.cx, dpi), top + Scale(kMainButtonSize.cy, dpi)};
}

ProgressStripLayout ProgressStripLayoutForDpi(UINT dpi) {
    return {Scale(kStripAt96.statusLineHeight, dpi), Scale(kStripAt96.barHeight, dpi),
            Scale(kStripAt96.lineWidth, dpi), Scale(kStripAt96.textInset, dpi)};
}

}  // namespace velmora
