// WindowSubclass: the window procedure chain kept in window properties.
#include "app/subclass.h"

namespace velmora {

// The window property does double duty: it holds the procedure to forward to, and its presence
// marks this subclass as installed.
bool WindowSubclass::Install(HWND window) const {
    // A second pass would store procedure_ as its own predecessor, and CallPrevious would then
    // recurse without end.
    if (Previous(window)) return true;
    const LONG_PTR previous = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
    // Stored before the swap, so the new procedure's first message already finds its predecessor.
    if (!previous || !::SetPropW(window, property_, reinterpret_cast<HANDLE>(previous))) return false;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure_));
    return true;
}

WNDPROC WindowSubclass::Previous(HWND window) const {
    return reinterpret_cast<WNDPROC>(::GetPropW(window, property_));
}

LRESULT WindowSubclass::CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    const WNDPROC previous = Previous(window);
    if (!previous) return ::DefWindowProcW(window, message, wParam, lParam);
    // previous was read above, so this last message still reaches it.
    if (message == WM_NCDESTROY) ::RemovePropW(window, property_);
    return ::CallWindowProcW(previous, window, message, wParam, lParam);
}

bool WindowSubclass::Remove(HWND window) const {
    const WNDPROC previous = Previous(window);
    if (!previous) return false;
    // Restoring previous here would also cut off a subclass installed later.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC)) != procedure_) return false;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(window, property_);
    return true;
}

}  // namespace velmora
