// The 96-DPI numbers of the main window and their scaling.
#include "app/window_layout.h"

#include "app/dpi.h"
#include "app/main_buttons.h"

namespace velmora {

namespace {

// The lowest button ends at 414 in a client area 444 high, so the 24-pixel strip never runs under
// one; scaled alike, it still does not.
constexpr ProgressStripLayout kStripAt96 = {18, 6, 1, 8};

// One axis of KeepInWorkArea: where a span from `start` to `end` begins once kept between `low`
// and `high`.
LONG KeptStart(LONG start, LONG end, LONG low, LONG high) {
    if (end - start > high - low) return start;  // does not fit: left where it is
    if (start < low) return low;
    if (end > high) return high - (end - start);
    return start;
}

// The client area that the 96-DPI window leaves, scaled to `content`, in the frame given.
SIZE ScaledClientInFrame(UINT content, SIZE frameAt96, SIZE frame) {
    return {Scale(kMainWindowWidth - frameAt96.cx, content) + frame.cx,
            Scale(kMainWindowHeight - frameAt96.cy, content) + frame.cy};
}

}  // namespace

SIZE WindowSizeForDpi(UINT dpi, SIZE frameAt96, SIZE frameAtDpi) {
    if (dpi == kDefaultDpi) return {kMainWindowWidth, kMainWindowHeight};
    return ScaledClientInFrame(dpi, frameAt96, frameAtDpi);
}

WindowFit FitWindowToWorkArea(UINT dpi, SIZE frameAt96, SIZE frameAtDpi, SIZE workArea) {
    if (dpi <= kDefaultDpi) return {dpi, WindowSizeForDpi(dpi, frameAt96, frameAtDpi)};
    UINT content = dpi;
    for (; content > kDefaultDpi; --content) {
        const SIZE size = ScaledClientInFrame(content, frameAt96, frameAtDpi);
        if (size.cx <= workArea.cx && size.cy <= workArea.cy) break;
    }
    return {content, ScaledClientInFrame(content, frameAt96, frameAtDpi)};
}

RECT KeepInWorkArea(const RECT& window, const RECT& workArea) {
    const LONG left = KeptStart(window.left, window.right, workArea.left, workArea.right);
    const LONG top = KeptStart(window.top, window.bottom, workArea.top, workArea.bottom);
    return {left, top, left + window.right - window.left, top + window.bottom - window.top};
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
