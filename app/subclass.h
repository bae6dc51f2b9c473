// One window procedure put in front of a window's own, with the one before kept in a window
// property, for the buttons of the main window and of the control skin.
#pragma once

#include <windows.h>

namespace velmora {

// Subclassing by hand with SetWindowLongPtrW. comctl32's SetWindowSubclass does the same, but
// comctl32 is not a KnownDLL: importing it would let a planted copy beside the installer be
// loaded in its place. Each subclass has a property name of its own, so two can sit on one
// window in any order.
class WindowSubclass {
   public:
    constexpr WindowSubclass(const wchar_t* property, WNDPROC procedure)
        : property_(property), procedure_(procedure) {}

    // Puts the procedure in front of the window's. True when it is in place (also when it
    // already was); false when the window has no procedure or the property cannot be stored.
    bool Install(HWND window) const;

    // The procedure in place before Install, or null when this subclass is not on the window.
    WNDPROC Previous(HWND window) const;

    // Hands a message on to the previous procedure (DefWindowProcW when there is none). On
    // WM_NCDESTROY, the window's last message, the property is taken off first.
    LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    // Takes the procedure out when it is still first in the chain, and then returns true. When
    // another subclass sits on top, the procedure must stay in the chain, passing every message
    // on: false, and the property stays.
    bool Remove(HWND window) const;

   private:
    const wchar_t* property_;
    WNDPROC procedure_;
};

}  // namespace velmora
