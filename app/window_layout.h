// The main window's sizes and places: as given at 96 DPI, and scaled to the DPI it is shown at.
#pragma once

#include <windows.h>

namespace velmora {

// The whole window at 96 DPI, frame and title bar included.
inline constexpr int kMainWindowWidth = 794;
inline constexpr int kMainWindowHeight = 473;

// The outer size of the window at `dpi`, given the frame (outer less client size) that Windows
// puts around a client area at 96 DPI and at `dpi`. At 96 it is the fixed 794 × 473. Elsewhere the
// client area that 794 × 473 leaves at 96 is scaled, and the frame at `dpi` goes around it: the
// title bar need not grow in step with the content.
SIZE WindowSizeForDpi(UINT dpi, SIZE frameAt96, SIZE frameAtDpi);

// The rectangle of the button with this control id in the client area at `dpi`; empty for any
// other id. Left and top are scaled, and so are width and height, so the three buttons stay the
// same size as each other whatever the rounding.
RECT ButtonRect(int id, UINT dpi);

// The progress strip along the bottom edge: a status line of text above a slim bar, with lines
// drawn `lineWidth` thick and the text `textInset` in from the sides.
struct ProgressStripLayout {
    int statusLineHeight = 0;
    int barHeight = 0;
    int lineWidth = 0;
    int textInset = 0;
    int Height() const { return statusLineHeight + barHeight; }
};
ProgressStripLayout ProgressStripLayoutForDpi(UINT dpi);

}  // namespace velmora
