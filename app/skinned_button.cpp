// The skin's push buttons: the painter, and the subclass that has every skinned button drawn by it.
#include "app/skinned_button.h"

#include <string_view>

#include "app/dpi.h"
#include "app/subclass.h"
#include "base/owners.h"

namespace velmora {

namespace {

// The skin's subclass of every push button; a window property that holds the button's skin (a
// window procedure is given no context of its own), and one that says the mouse is over the
// button (old-style buttons keep no hot state of their own).
LRESULT CALLBACK SkinnedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kSkinSubclass(L"Velmora.Skin.OldProc", SkinnedButtonProc);
constexpr wchar_t kSkinProperty[] = L"Velmora.Skin.Skin";
constexpr wchar_t kHotProperty[] = L"Velmora.Skin.Hot";
// BST_HOT: the hot state that version 6 buttons report in BM_GETSTATE (not in MinGW's headers).
constexpr LRESULT kButtonHotState = 0x0200;

void ForgetSkin(HWND button) {
    ::RemovePropW(button, kSkinProperty);
    ::RemovePropW(button, kHotProperty);
}

// The replacement procedure of every skinned button. It stays correct when the skin is taken
// off while another subclass sits on top of it: then it only passes messages on.
LRESULT CALLBACK SkinnedButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!kSkinSubclass.Previous(button)) return ::DefWindowProcW(button, message, wParam, lParam);
    ButtonSkin* const skin = static_cast<ButtonSkin*>(::GetPropW(button, kSkinProperty));
    const bool skinned = skin && IsPushButtonType(::GetWindowLongPtrW(button, GWL_STYLE));
    if (!skinned) {
        if (message == WM_NCDESTROY) ForgetSkin(button);
        return kSkinSubclass.CallPrevious(button, message, wParam, lParam);
    }

    switch (message) {
        case WM_ERASEBKGND: return 1;  // the paint covers every pixel
        case WM_PAINT: {
            UniquePaintDc paint(button);
            if (paint.Get()) PaintSkinnedButton(button, paint.Get(), skin->Drawing());
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintSkinnedButton(button, reinterpret_cast<HDC>(wParam), skin->Drawing());
            return 0;
        case WM_MOUSEMOVE:
            if (!::GetPropW(button, kHotProperty)) {
                ::SetPropW(button, kHotProperty, reinterpret_cast<HANDLE>(1));
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, button, 0};
                ::TrackMouseEvent(&track);
                ::InvalidateRect(button, nullptr, FALSE);
            }
            break;
        // Sent to every window when the theme changes, also to a message box's buttons.
        case WM_THEMECHANGED: skin->SetHighContrast(HighContrastIsOn()); break;
        case WM_MOUSELEAVE:
            ::RemovePropW(button, kHotProperty);
            ::InvalidateRect(button, nullptr, FALSE);
            break;
        case WM_NCDESTROY:
            ForgetSkin(button);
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

}  // namespace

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

void PaintSkinnedButton(HWND button, HDC target, const SkinDrawing& drawing) {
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

void SkinButton(HWND button, ButtonSkin& skin) {
    if (kSkinSubclass.Install(button)) ::SetPropW(button, kSkinProperty, &skin);
}

bool IsSkinnedButton(HWND button) { return kSkinSubclass.Previous(button) != nullptr; }

void UnskinButton(HWND button) {
    if (!kSkinSubclass.Previous(button)) return;
    // Without its skin the procedure passes everything on; it is taken out only when nobody
    // subclassed on top of it.
    ForgetSkin(button);
    kSkinSubclass.Remove(button);
    ::InvalidateRect(button, nullptr, TRUE);
}

}  // namespace velmora
