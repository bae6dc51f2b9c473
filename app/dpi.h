// DPI scaling: the DPI of the screen and of a window, asked of Windows at run time, and the GUI
// font for a DPI.
#pragma once

#include <windows.h>

#include "base/owners.h"

namespace velmora {

// The DPI at which every size of the window is given in the code.
inline constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// value × dpi / 96 to the nearest pixel, halves away from zero (MulDiv), as Windows scales its
// own metrics.
inline int Scale(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), kDefaultDpi); }

// The DPI of the system: what the primary screen had when the user signed in. GetDpiForSystem
// where Windows has it (10 1607 on), else the screen's LOGPIXELSX.
UINT SystemDpi();
// The DPI of the monitor the window is on (GetDpiForWindow, Windows 10 1607 on), else SystemDpi.
UINT WindowDpi(HWND window);
// How much larger than its client area a window of these styles is at `dpi`: the frame and title
// bar. Without AdjustWindowRectExForDpi (before Windows 10 1607) Windows knows only the system
// DPI's frame, which is then also the window's DPI.
SIZE WindowFrameSize(DWORD style, DWORD exStyle, UINT dpi);

// The system's default GUI font as it should look at one DPI. The stock font is made for the
// system DPI (Wine 8.0: height -11 at 96, -17 at 144), so at that DPI it is used as it is and
// elsewhere a copy is made with the height scaled from the system DPI to `dpi`.
class GuiFont {
   public:
    GuiFont() = default;  // the stock font
    explicit GuiFont(UINT dpi);
    HFONT Get() const;

   private:
    UniqueFont scaled_;  // empty when the stock font is used
};

}  // namespace velmora
