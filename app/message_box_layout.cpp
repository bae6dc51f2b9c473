// LayOutMessageBox: the readable font for each child, and the text's room on the monitor.
#include "app/message_box_layout.h"

#include <algorithm>
#include <string>

#include "base/owners.h"

namespace velmora {

namespace {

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

RECT WorkAreaOf(HWND window) {
    MONITORINFO monitor = {sizeof monitor};
    if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The text control sized as FitBoxToWorkArea says, the controls below it moved up or down (and,
// as the box widens or narrows, kept centred), and the box put where it says.
void MakeRoomForText(HWND box, HWND text, HFONT font) {
    const std::wstring caption = TextOf(text);
    UniqueWindowDc dc(text);
    if (!dc.Get()) return;
    ScopedSelectObject select(dc.Get(), font);
    const auto measure = [&](int width, UINT format) {
        RECT need = {0, 0, width, 0};
        ::DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &need, format | DT_CALCRECT);
        return need;
    };
    const int unwrapped = measure(0, DT_NOPREFIX | DT_EXPANDTABS).right;
    const auto heightAt = [&](int width) { return static_cast<int>(measure(width, kBoxTextFormat).bottom); };

    RECT outer = {}, has = {};
    ::GetWindowRect(box, &outer);
    ::GetClientRect(text, &has);
    const RECT placed = RectInParent(text);
    // The icon beside the text: the text may grow shorter, not the line of things beside it.
    int lowest = 0;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const RECT at = RectInParent(child);
        if (child != text && at.top < placed.bottom && at.bottom > placed.top)
            lowest = std::max<int>(lowest, at.bottom - placed.top);
    }
    const BoxFit fit =
        FitBoxToWorkArea(outer, {has.right, has.bottom}, unwrapped, heightAt, lowest, WorkAreaOf(box));
    const int wider = fit.text.cx - has.right;
    const int taller = fit.text.cy - has.bottom;

    // The text control draws as it was measured: wrapped within a word too.
    ::SetWindowLongPtrW(text, GWL_STYLE, ::GetWindowLongPtrW(text, GWL_STYLE) | SS_EDITCONTROL);
    ::SetWindowPos(text, nullptr, 0, 0, fit.text.cx, fit.text.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const RECT at = RectInParent(child);
        if (child == text || at.top < placed.bottom) continue;
        ::SetWindowPos(child, nullptr, at.left + wider / 2, at.top + taller, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetWindowPos(box, nullptr, fit.box.left, fit.box.top, fit.box.right - fit.box.left,
                   fit.box.bottom - fit.box.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

BoxFit FitBoxToWorkArea(const RECT& box, SIZE text, int unwrappedWidth,
                        const std::function<int(int width)>& heightAt, int lowest, const RECT& work) {
    const int workWidth = work.right - work.left;
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    // Icon, margins and frame beside the text.
    const int beside = boxWidth - text.cx;
    const int widest = std::max(1, std::min(workWidth * 5 / 8, workWidth - beside));
    const int width = std::min(std::max<int>(text.cx, unwrappedWidth), widest);
    const int height = std::max(lowest, heightAt(width));

    BoxFit fit;
    fit.text = {width, height};
    const int outerWidth = boxWidth + (width - text.cx), outerHeight = boxHeight + (height - text.cy);
    int left = box.left - (outerWidth - boxWidth) / 2;
    int top = box.top - (outerHeight - boxHeight) / 2;
    // Into the work area: first off its right and bottom edges, then off its left and top, which win.
    left = std::max<int>(std::min<int>(left, work.right - outerWidth), work.left);
    top = std::max<int>(std::min<int>(top, work.bottom - outerHeight), work.top);
    fit.box = {left, top, left + outerWidth, top + outerHeight};
    return fit;
}

void LayOutMessageBox(HWND box, ReadableFonts& fonts) {
    HWND text = ::GetDlgItem(box, kBoxTextId);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == text) continue;
        const std::wstring caption = TextOf(child);
        HFONT own = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
        if (caption.empty() || !own) continue;
        HFONT readable = fonts.For(own, caption);
        if (readable != own) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
    }
    if (!text) return;
    HFONT own = reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0));
    if (!own) own = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    HFONT readable = fonts.For(own, TextOf(text));
    // Every box is fitted, whether or not its font changed: a long path leaves the screen in the
    // system's own layout as well.
    MakeRoomForText(box, text, readable);
    if (readable != own) ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
}

}  // namespace velmora
