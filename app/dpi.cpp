// The DPI functions of newer Windows versions are looked up in user32 at run time, so the program
// still starts on Windows 7 (and on Wine builds without them) and falls back to the screen DC.
#include "app/dpi.h"

#include "base/system_library.h"

namespace velmora {

namespace {

using GetDpiForSystemProc = UINT(WINAPI*)();
using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiProc = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// user32 is loaded at the program's first call into it, which may come after the first look-up
// here: loaded from the system folder (the same module those calls use) and kept until exit.
FARPROC User32Function(const char* name) {
    static const UniqueModule user32 = LoadSystemLibrary(L"user32.dll");
    return user32 ? ::GetProcAddress(user32.Get(), name) : nullptr;
}

UINT ScreenDcDpi() {
    UniqueWindowDc screen(nullptr);
    const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

UINT SystemDpi() {
    static const auto getDpiForSystem =
        reinterpret_cast<GetDpiForSystemProc>(User32Function("GetDpiForSystem"));
    const UINT dpi = getDpiForSystem ? getDpiForSystem() : 0;
    return dpi ? dpi : ScreenDcDpi();
}

UINT WindowDpi(HWND window) {
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowProc>(User32Function("GetDpiForWindow"));
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? dpi : SystemDpi();
}

SIZE WindowFrameSize(DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        reinterpret_cast<AdjustWindowRectExForDpiProc>(User32Function("AdjustWindowRectExForDpi"));
    RECT rect{};
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, dpi))
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

GuiFont::GuiFont(UINT dpi) {
    const UINT systemDpi = SystemDpi();
    if (dpi == systemDpi) return;
    LOGFONTW font{};
    if (!::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return;
    font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
    scaled_.Reset(::CreateFontIndirectW(&font));
}

// A copy that could not be made leaves the stock font: text too small beats no text.
HFONT GuiFont::Get() const {
    return scaled_ ? scaled_.Get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace velmora
