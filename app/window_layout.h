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

// The window as it fits a work area: the DPI its client area, buttons, progress strip and fonts
// are laid out for, and its outer size.
struct WindowFit {
    UINT contentDpi = 0;
    SIZE size{};
};

// The window at `dpi` in a work area of this size, the frames given as for WindowSizeForDpi.
// Where the window scaled to `dpi` fits, that is it. Where it would not, its content is laid out
// for the largest lower DPI at which the window fits, picture and buttons together, in the frame
// Windows draws at `dpi`; but never for less than 96, where the window has its fixed size (a
// screen smaller than that leaves it partly off the screen, as at 96 DPI).
WindowFit FitWindowToWorkArea(UINT dpi, SIZE frameAt96, SIZE frameAtDpi, SIZE workArea);

// The window's rectangle moved the least that puts it inside the work area, along each axis on
// which it fits; along an axis on which it does not, it stays where it is.
RECT KeepInWorkArea(const RECT& window, const RECT& workArea);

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
