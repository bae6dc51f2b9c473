// ControlSkin: a CBT hook and window-procedure subclassing that let the installer paint
// every push button of the thread itself.
#include "app/control_skin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/dpi.h"
#include "app/readable_font.h"
#include "app/subclass.h"
#include "base/owners.h"

namespace velmora {

// ---------------------------------------------------------------------------------------------
// Schemes and gradients

namespace {

constexpr SkinColours kBlue = {
    RGB(112, 138, 170), RGB(236, 244, 252), RGB(198, 220, 244), RGB(222, 236, 252),
    RGB(170, 202, 238), RGB(168, 196, 230), RGB(204, 224, 246), RGB(24, 44, 76),
    RGB(176, 176, 176), RGB(240, 240, 240), RGB(160, 160, 160),
};
constexpr SkinColours kOliveGreen = {
    RGB(118, 138, 78),  RGB(246, 249, 234), RGB(214, 226, 180), RGB(236, 243, 212),
    RGB(192, 210, 144), RGB(180, 200, 128), RGB(216, 229, 182), RGB(46, 58, 22),
    RGB(176, 176, 176), RGB(240, 240, 240), RGB(160, 160, 160),
};
constexpr SkinColours kSilver = {
    RGB(128, 130, 140), RGB(252, 252, 253), RGB(216, 217, 224), RGB(242, 243, 247),
    RGB(198, 200, 212), RGB(188, 190, 202), RGB(226, 227, 234), RGB(36, 38, 46),
    RGB(176, 176, 176), RGB(240, 240, 240), RGB(160, 160, 160),
};

using GradientFillProc = BOOL(CALLBACK*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// msimg32 is not a KnownDLL, so a plain import or LoadLibrary could pick up a planted copy from
// the download folder; it is loaded from the system folder only, once, and kept until exit.
GradientFillProc GradientFillFromSystem() {
    static UniqueModule library(::LoadLibraryExW(L"msimg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    static const GradientFillProc proc =
        library ? reinterpret_cast<GradientFillProc>(::GetProcAddress(library.Get(), "GradientFill"))
                : nullptr;
    return proc;
}

COLORREF Mix(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

void FrameSolid(HDC dc, const RECT& area, int width, COLORREF colour) {
    FillSolid(dc, {area.left, area.top, area.right, area.top + width}, colour);
    FillSolid(dc, {area.left, area.bottom - width, area.right, area.bottom}, colour);
    FillSolid(dc, {area.left, area.top, area.left + width, area.bottom}, colour);
    FillSolid(dc, {area.right - width, area.top, area.right, area.bottom}, colour);
}

}  // namespace

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    // ETO_OPAQUE paints the rectangle in the background colour without needing a brush.
    const COLORREF previous = ::SetBkColor(dc, colour);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    ::SetBkColor(dc, previous);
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
        return {scheme.faceTop,     scheme.faceBottom, scheme.text,      scheme.outline,
                RGB(255, 255, 255), scheme.hotBottom,  scheme.pressedTop};
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    return {face, face, text, text, ::GetSysColor(COLOR_WINDOW), highlight, highlight};
}

const SkinColours& SchemeColours(SkinScheme scheme) {
    switch (scheme) {
        case SkinScheme::OliveGreen: return kOliveGreen;
        case SkinScheme::Silver: return kSilver;
        case SkinScheme::Blue: break;
    }
    return kBlue;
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

// ---------------------------------------------------------------------------------------------
// Skinned push buttons

namespace {

// The skin's subclass of every push button, and a window property that says the mouse is over
// the button (old-style buttons keep no hot state of their own).
LRESULT CALLBACK SkinnedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kSkinSubclass(L"Velmora.Skin.OldProc", SkinnedButtonProc);
constexpr wchar_t kHotProperty[] = L"Velmora.Skin.Hot";
// BST_HOT: the hot state that version 6 buttons report in BM_GETSTATE (not in MinGW's headers).
constexpr LRESULT kButtonHotState = 0x0200;

// The skin in force. A hook and a window procedure are given no context of their own, so they
// find it here; everything runs on the one user-interface thread, so a plain static does.
ControlSkin* g_inForce = nullptr;

bool IsPushButtonType(LONG_PTR style) {
    const LONG_PTR type = style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsButtonClass(HWND window) {
    wchar_t name[64] = {};
    if (!::GetClassNameW(window, name, 64)) return false;
    // A side-by-side versioned class may report itself as "<version>!Button".
    std::wstring_view view(name);
    if (const size_t bang = view.rfind(L'!'); bang != std::wstring_view::npos) view.remove_prefix(bang + 1);
    return ::CompareStringOrdinal(view.data(), static_cast<int>(view.size()), L"Button", -1, TRUE) ==
           CSTR_EQUAL;
}

void PaintButton(HWND button, HDC target, const ControlSkin& skin) {
    const SkinDrawing drawing =
        ChooseSkinDrawing(skin.Colours(), skin.HighContrast(), CurrentSystemButtonColours());
    const SkinColours& colours = drawing.colours;
    RECT client;
    ::GetClientRect(button, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) return;

    // Drawn off-screen and copied in one go, so state changes do not flicker.
    UniqueMemoryDc memory(::CreateCompatibleDC(target));
    UniqueBitmap canvas(::CreateCompatibleBitmap(target, width, height));
    if (!memory || !canvas) return;
    ScopedSelectObject selectCanvas(memory.Get(), canvas.Get());
    HDC dc = memory.Get();

    const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    const LRESULT state = ::SendMessageW(button, BM_GETSTATE, 0, 0);
    const bool enabled = ::IsWindowEnabled(button);
    const bool pressed = enabled && (state & BST_PUSHED);
    const bool hot = enabled && (::GetPropW(button, kHotProperty) || (state & kButtonHotState));
    const bool focused = ::GetFocus() == button;
    const LRESULT cues = ::SendMessageW(button, WM_QUERYUISTATE, 0, 0);
    // A message box's button is on the box's monitor, ours on the main window's: each its own DPI.
    const SkinInsets insets = SkinInsetsForDpi(WindowDpi(button));

    // Face and outline.
    const int line = insets.outline;
    RECT face = {line, line, width - line, height - line};
    if (!enabled) {
        FillSolid(dc, client, colours.disabledFace);
        FrameSolid(dc, client, line, colours.disabledOutline);
    } else {
        if (pressed) {
            FillVerticalGradient(dc, face, colours.pressedTop, colours.pressedBottom);
        } else if (hot) {
            FillVerticalGradient(dc, face, colours.hotTop, colours.hotBottom);
        } else {
            FillVerticalGradient(dc, face, colours.faceTop, colours.faceBottom);
        }
        FrameSolid(dc, client, line, colours.outline);
        // The default button of a box gets a second, inner outline, as the system look does.
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) FrameSolid(dc, face, line, colours.outline);
    }

    // Caption, centred, in the button's own font; a pressed button's text moves a little.
    wchar_t caption[256] = {};
    const int length = ::GetWindowTextW(button, caption, 256);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
    ScopedSelectObject selectFont(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, enabled ? colours.text : colours.disabledText);
    RECT textArea = {insets.textX, insets.textY, width - insets.textX, height - insets.textY};
    if (pressed) ::OffsetRect(&textArea, insets.pressedShift, insets.pressedShift);
    UINT format = DT_CENTER | ((cues & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0);
    if (style & BS_MULTILINE) {
        // DrawText does not centre wrapped text vertically: measure it and place it by hand.
        RECT measured = textArea;
        ::DrawTextW(dc, caption, length, &measured, format | DT_WORDBREAK | DT_CALCRECT);
        const int textHeight = measured.bottom - measured.top;
        const int top = textArea.top + ((textArea.bottom - textArea.top) - textHeight) / 2;
        RECT placed = {textArea.left, top, textArea.right, top + textHeight};
        ::DrawTextW(dc, caption, length, &placed, format | DT_WORDBREAK);
    } else {
        ::DrawTextW(dc, caption, length, &textArea, format | DT_SINGLELINE | DT_VCENTER);
    }

    RECT focus = {insets.focus, insets.focus, width - insets.focus, height - insets.focus};
    if (focused && enabled && drawing.solidFocus) {
        // Twice the outline's width, so it shows however thin the theme's lines are.
        FrameSolid(dc, focus, 2 * line, drawing.focus);
    } else if (focused && enabled && !(cues & UISF_HIDEFOCUS)) {
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::DrawFocusRect(dc, &focus);
    }

    ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void RepaintNow(HWND button) {
    if (::IsWindow(button) && ::IsWindowVisible(button))
        ::RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
}

// The replacement procedure of every skinned button. It stays correct when the skin is taken
// off while another subclass sits on top of it: then it only passes messages on.
LRESULT CALLBACK SkinnedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!kSkinSubclass.Previous(button)) return ::DefWindowProcW(button, message, wParam, lParam);
    const ControlSkin* skin = g_inForce;
    const bool skinned = skin && IsPushButtonType(::GetWindowLongPtrW(button, GWL_STYLE));
    if (!skinned) {
        if (message == WM_NCDESTROY) ::RemovePropW(button, kHotProperty);
        return kSkinSubclass.CallPrevious(button, message, wParam, lParam);
    }

    switch (message) {
        case WM_ERASEBKGND: return 1;  // the paint covers every pixel
        case WM_PAINT: {
            UniquePaintDc paint(button);
            if (paint.Get()) PaintButton(button, paint.Get(), *skin);
            return 0;
        }
        case WM_PRINTCLIENT: PaintButton(button, reinterpret_cast<HDC>(wParam), *skin); return 0;
        case WM_MOUSEMOVE:
            if (!::GetPropW(button, kHotProperty)) {
                ::SetPropW(button, kHotProperty, reinterpret_cast<HANDLE>(1));
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, button, 0};
                ::TrackMouseEvent(&track);
                ::InvalidateRect(button, nullptr, FALSE);
            }
            break;
        // Sent to every window when the theme changes, also to a message box's buttons.
        case WM_THEMECHANGED: SetSkinHighContrast(HighContrastIsOn()); break;
        case WM_MOUSELEAVE:
            ::RemovePropW(button, kHotProperty);
            ::InvalidateRect(button, nullptr, FALSE);
            break;
        case WM_NCDESTROY:
            ::RemovePropW(button, kHotProperty);
            return kSkinSubclass.CallPrevious(button, message, wParam, lParam);
        // The system button draws itself straight to the screen on these, outside WM_PAINT:
        // let it, then paint over it at once.
        case BM_SETSTATE:
        case BM_SETCHECK:
        case BM_SETSTYLE:
        case WM_SETTEXT:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE:
        case WM_SETFONT: {
            const LRESULT result = kSkinSubclass.CallPrevious(button, message, wParam, lParam);
            RepaintNow(button);
            return result;
        }
        default: break;
    }
    return kSkinSubclass.CallPrevious(button, message, wParam, lParam);
}

void Subclass(HWND button) { kSkinSubclass.Install(button); }

void Unsubclass(HWND button) {
    if (!kSkinSubclass.Previous(button)) return;
    // Only when nobody subclassed on top of the skin; otherwise the skin's procedure stays in
    // the chain and passes everything on.
    if (kSkinSubclass.Remove(button)) ::RemovePropW(button, kHotProperty);
    ::InvalidateRect(button, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Message boxes in a font that draws their text

// The box's own procedure is passed every message; only the end of WM_INITDIALOG, when the box
// has laid out its text and buttons in its font and is not yet shown, is the skin's business.
LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kBoxSubclass(L"Velmora.Skin.BoxOldProc", BoxProc);
// The id of a message box's text (a static control), on Windows and in Wine alike.
constexpr int kBoxTextId = 0xFFFF;

bool IsDialogClass(HWND window) {
    wchar_t name[16] = {};
    return ::GetClassNameW(window, name, 16) && ::lstrcmpW(name, L"#32770") == 0;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child) {
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The text drawn in the new font may need more room than the box gave it for its own font: the
// text grows to fit, the controls below it move down (and stay centred), and the box grows
// about its centre.
void MakeRoomForText(HWND box, HWND text, HFONT font, const std::wstring& caption) {
    RECT need = {};
    {
        UniqueWindowDc dc(text);
        if (!dc.Get()) return;
        ScopedSelectObject select(dc.Get(), font);
        ::DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &need,
                    DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    }
    RECT has = {};
    ::GetClientRect(text, &has);
    const int wider = std::max(0L, need.right - has.right);
    const int taller = std::max(0L, need.bottom - has.bottom);
    if (wider == 0 && taller == 0) return;
    const RECT placed = RectInParent(text);
    ::SetWindowPos(text, nullptr, 0, 0, placed.right - placed.left + wider,
                   placed.bottom - placed.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const RECT at = RectInParent(child);
        if (child == text || at.top < placed.bottom) continue;
        ::SetWindowPos(child, nullptr, at.left + wider / 2, at.top + taller, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT outer = {};
    ::GetWindowRect(box, &outer);
    ::SetWindowPos(box, nullptr, outer.left - wider / 2, outer.top - taller / 2,
                   outer.right - outer.left + wider, outer.bottom - outer.top + taller,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each child with a text its font cannot draw gets the readable font; the box's text also the room.
void UseReadableFonts(HWND box, ControlSkin& skin) {
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = TextOf(child);
        HFONT own = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        if (text.empty() || !own) continue;
        HFONT readable = skin.ReadableFont(own, text);
        if (!readable) continue;
        if (::GetDlgCtrlID(child) == kBoxTextId) MakeRoomForText(box, child, readable, text);
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
    }
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = kBoxSubclass.CallPrevious(box, message, wParam, lParam);
    if (message == WM_INITDIALOG && g_inForce) UseReadableFonts(box, *g_inForce);
    return result;
}

// HCBT_CREATEWND comes before the window's first message, so a button subclassed here is drawn
// by the skin from its very first paint, and a box is subclassed before its WM_INITDIALOG.
LRESULT CALLBACK SkinHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        HWND window = reinterpret_cast<HWND>(wParam);
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        // The class may be given as an atom (dialog templates), so it is asked of the window.
        if (create && create->lpcs && IsPushButtonType(create->lpcs->style) && IsButtonClass(window))
            Subclass(window);
        else if (IsDialogClass(window))
            kBoxSubclass.Install(window);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

using ButtonAction = void (*)(HWND);

BOOL CALLBACK VisitChild(HWND window, LPARAM action) {
    if (IsButtonClass(window) &&
        (kSkinSubclass.Previous(window) || IsPushButtonType(::GetWindowLongPtrW(window, GWL_STYLE))))
        reinterpret_cast<ButtonAction>(action)(window);
    return TRUE;
}

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM action) {
    VisitChild(window, action);
    ::EnumChildWindows(window, VisitChild, action);
    return TRUE;
}

// Every push button of this thread: the top-level windows and all their descendants.
void ForEachButtonOfThread(ButtonAction action) {
    ::EnumThreadWindows(::GetCurrentThreadId(), VisitTopLevel, reinterpret_cast<LPARAM>(action));
}

void SubclassAndRepaint(HWND button) {
    Subclass(button);
    ::InvalidateRect(button, nullptr, FALSE);
}

}  // namespace

ControlSkin::ControlSkin(SkinScheme scheme)
    : colours_(SchemeColours(scheme)), highContrast_(HighContrastIsOn()) {
    // The skin before lets go of the thread first, as if it had been destroyed.
    if (g_inForce) g_inForce->TakeOff();
    hook_.Reset(::SetWindowsHookExW(WH_CBT, SkinHookProc, nullptr, ::GetCurrentThreadId()));
    if (!hook_) return;
    g_inForce = this;
    ForEachButtonOfThread(SubclassAndRepaint);
}

ControlSkin::~ControlSkin() { TakeOff(); }

void ControlSkin::TakeOff() {
    if (g_inForce != this) return;
    hook_.Reset();
    g_inForce = nullptr;
    ForEachButtonOfThread(Unsubclass);
}

bool ControlSkin::InForce() const { return g_inForce == this; }

HFONT ControlSkin::ReadableFont(HFONT base, std::wstring_view text) {
    LOGFONTW like{};
    if (!::GetObjectW(base, sizeof like, &like)) return nullptr;
    UniqueWindowDc screen(nullptr);
    if (!screen.Get() || FontDrawsText(screen.Get(), base, text)) return nullptr;
    for (const KeptFont& kept : readableFonts_) {
        if (std::memcmp(&kept.base, &like, sizeof like) == 0 &&
            FontDrawsText(screen.Get(), kept.font.Get(), text))
            return kept.font.Get();
    }
    UniqueFont made = ReadableFontFor(base, text);
    if (!made) return nullptr;
    readableFonts_.push_back({like, std::move(made)});
    return readableFonts_.back().font.Get();
}

void ControlSkin::SetHighContrast(bool highContrast) {
    if (highContrast == highContrast_) return;
    highContrast_ = highContrast;
    if (InForce()) ForEachButtonOfThread(RepaintNow);
}

bool SkinHighContrast() { return g_inForce && g_inForce->HighContrast(); }

void SetSkinHighContrast(bool highContrast) {
    if (g_inForce) g_inForce->SetHighContrast(highContrast);
}

}  // namespace velmora
