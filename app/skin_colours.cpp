// The skin's high-contrast choices, insets and gradient fills.
#include "app/skin_colours.h"

#include "app/dpi.h"
#include "base/owners.h"
#include "base/system_library.h"

namespace velmora {

namespace {

using GradientFillProc = BOOL(CALLBACK*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// msimg32 is not a KnownDLL, so a plain import or LoadLibrary could pick up a planted copy from
// the download folder; it is loaded from the system folder only, once, and kept until exit.
GradientFillProc GradientFillFromSystem() {
    static UniqueModule library = LoadSystemLibrary(L"msimg32.dll");
    static const GradientFillProc proc =
        library ? reinterpret_cast<GradientFillProc>(::GetProcAddress(library.Get(), "GradientFill"))
                : nullptr;
    return proc;
}

COLORREF Mix(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    // ETO_OPAQUE paints the rectangle in the background colour without needing a brush.
    const COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
}

void FrameSolid(HDC dc, const RECT& area, int width, COLORREF colour) {
    FillSolid(dc, {area.left, area.top, area.right, area.top + width}, colour);
    FillSolid(dc, {area.left, area.bottom - width, area.right, area.bottom}, colour);
    FillSolid(dc, {area.left, area.top, area.left + width, area.bottom}, colour);
    FillSolid(dc, {area.right - width, area.top, area.right, area.bottom}, colour);
}

SkinInsets SkinInsetsForDpi(UINT dpi) {
    return {Scale(1, dpi), Scale(4, dpi), Scale(2, dpi), Scale(3, dpi), Scale(1, dpi)};
}

SystemButtonColours CurrentSystemButtonColours() {
    return {::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_HIGHLIGHT),
            ::GetSysColor(COLOR_GRAYTEXT)};
}

SkinDrawing ChooseSkinDrawing(const SkinColours& scheme, bool highContrast,
                              const SystemButtonColours& system) {
    if (!highContrast) return {scheme, 0, false};
    // A theme made for low vision: no gradients or tints of our own, only the theme's colours.
    const COLORREF face = system.face;
    const SkinColours colours = {system.text,     face, face,           face, face, face, face, system.text,
                                 system.grayText, face, system.grayText};
    return {colours, system.highlight, true};
}

bool HighContrastIsOn() {
    HIGHCONTRASTW setting = {sizeof setting};
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) &&
           (setting.dwFlags & HCF_HIGHCONTRASTON);
}

ProgressStripColours ChooseProgressStripColours(const SkinColours& scheme, bool highContrast) {
    if (!highContrast)
        return {scheme.faceTop,     scheme.faceBottom, scheme.text,       scheme.outline,
                RGB(255, 255, 255), scheme.hotBottom,  scheme.pressedTop, scheme.outline};
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    return {face, face, text, text, ::GetSysColor(COLOR_WINDOW), highlight, highlight, text};
}

void FillVerticalGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom) {
    if (area.right <= area.left || area.bottom <= area.top) return;
    if (GradientFillProc gradientFill = GradientFillFromSystem()) {
        TRIVERTEX corners[2] = {
            {area.left, area.top, static_cast<COLOR16>(GetRValue(top) << 8),
             static_cast<COLOR16>(GetGValue(top) << 8), static_cast<COLOR16>(GetBValue(top) << 8), 0},
            {area.right, area.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8),
             static_cast<COLOR16>(GetGValue(bottom) << 8), static_cast<COLOR16>(GetBValue(bottom) << 8), 0},
        };
        GRADIENT_RECT span = {0, 1};
        if (gradientFill(dc, corners, 2, &span, 1, GRADIENT_FILL_RECT_V)) return;
    }
    FillSolid(dc, area, Mix(top, bottom));
}

}  // namespace velmora
