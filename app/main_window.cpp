// MainWindow: a scratch-program window whose events run the probe and the procedures.
#include "app/main_window.h"

#include <algorithm>
#include <utility>

#include "app/control_ids.h"
#include "app/control_skin.h"
#include "app/main_buttons.h"
#include "app/message_pump.h"
#include "app/picture_placement.h"
#include "app/readable_font.h"
#include "app/start_up.h"
#include "app/subclass.h"
#include "app/window_layout.h"
#include "app/window_texts.h"
#include "base/decimal.h"
#include "payload/resource_ids.h"

namespace velmora {

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kButtonStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;

// Posted by the close request; handled by destroying the window.
constexpr UINT kCloseRequestMessage = WM_APP + 1;

// The strip's control: drawn by the window (WM_DRAWITEM); its text is what a screen reader reads.
constexpr DWORD kStripStyle = WS_CHILD | SS_OWNERDRAW | SS_NOPREFIX;
// How often the band of a pause moves on, and how long one sweep along the bar takes.
constexpr int kWaitFrameMs = 50;
constexpr DWORD kWaitSweepMs = 1500;

// The dialog keys make a push button the default one when Tab brings the focus to it
// (BM_SETSTYLE with BS_DEFPUSHBUTTON, on Windows and in Wine alike), but not one the window gave
// the focus itself, and the skin draws a default button with a second outline. So that restyling
// is turned back into an ordinary push button, and the window answers the dialog keys' question
// for the default button (DM_GETDEFID) with the focused one: Enter presses whichever has the
// focus, however it got it, and all three always look alike.
LRESULT CALLBACK OrdinaryButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kOrdinaryButton(L"Velmora.OrdinaryButton.OldProc", OrdinaryButtonProc);

LRESULT CALLBACK OrdinaryButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_SETSTYLE && (wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
    return kOrdinaryButton.CallPrevious(button, message, wParam, lParam);
}

bool KeepOrdinaryPushButton(HWND button) { return kOrdinaryButton.Install(button); }

}  // namespace

WindowFit MainWindowFit(UINT dpi, const RECT& workArea) {
    const SIZE work = {workArea.right - workArea.left, workArea.bottom - workArea.top};
    // At 96 DPI the size is fixed whatever frame the system draws; no need to ask for one.
    if (dpi == kDefaultDpi) return FitWindowToWorkArea(dpi, {}, {}, work);
    return FitWindowToWorkArea(dpi, WindowFrameSize(kWindowStyle, 0, kDefaultDpi),
                               WindowFrameSize(kWindowStyle, 0, dpi), work);
}

RECT WorkAreaOf(const RECT& place) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (::GetMonitorInfoW(::MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    RECT work{};
    if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return work;
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

RECT MainWindowPlace() {
    // The screen size comes in the primary screen's own pixels, and the window is sized for its
    // DPI, the system DPI.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    const RECT work = WorkAreaOf({0, 0, screenWidth, screenHeight});
    const SIZE size = MainWindowFit(SystemDpi(), work).size;
    const WindowPosition at = CentredWindowPosition(screenWidth, screenHeight, size.cx, size.cy);
    return KeepInWorkArea({at.left, at.top, at.left + size.cx, at.top + size.cy}, work);
}

MainWindow::MainWindow(WindowActions& actions) : actions_(actions) {}

MainWindow::~MainWindow() {
    if (window_) ::DestroyWindow(window_);
    // The class holds the icons: it goes first, then the icon owners free them.
    if (classRegistered_) ::UnregisterClassW(VELMORA_WINDOW_CLASS, instance_);
}

bool MainWindow::Create(HINSTANCE instance, int left, int top) {
    instance_ = instance;
    bigIcon_.Reset(
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELMORA), IMAGE_ICON,
                                        ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.Reset(static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELMORA), IMAGE_ICON,
                                                     ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0)));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = bigIcon_.Get();
    windowClass.hIconSm = smallIcon_.Get();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // the paint covers the whole client area
    windowClass.lpszClassName = VELMORA_WINDOW_CLASS;
    if (!::RegisterClassExW(&windowClass)) return false;
    classRegistered_ = true;

    // Start-up centres the window on the primary screen, whose DPI is the system DPI.
    const SIZE size = MainWindowFit(SystemDpi(), WorkAreaOf({left, top, left + 1, top + 1})).size;
    if (!::CreateWindowExW(0, VELMORA_WINDOW_CLASS, text::kWindowTitle, kWindowStyle, left, top, size.cx,
                           size.cy, nullptr, nullptr, instance, this))
        return false;
    // Windows cuts a new window down to the screen before the window can object (WM_GETMINMAXINFO
    // comes before WM_NCCREATE), and the window takes the DPI of the monitor it is on, which is not
    // the system DPI when the user has changed the scaling since signing in. Either way it is sized
    // again now (intendedSize_, from WM_CREATE), about the same centre and inside the work area.
    RECT made{};
    ::GetWindowRect(window_, &made);
    const int intendedLeft = left - (intendedSize_.cx - size.cx) / 2;
    const int intendedTop = top - (intendedSize_.cy - size.cy) / 2;
    const RECT intended = {intendedLeft, intendedTop, intendedLeft + intendedSize_.cx,
                           intendedTop + intendedSize_.cy};
    const RECT place = KeepInWorkArea(intended, WorkAreaOf(intended));
    if (!::EqualRect(&made, &place)) {
        ::SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The created event runs here, right after CreateWindowExW has returned, rather than inside
    // WM_CREATE: the buttons exist and the window is still hidden either way, but the probe's
    // message boxes then run their modal loops with the window fully built, not half way
    // through its creation.
    actions_.Created(ui_);
    return true;
}

void MainWindow::Show() {
    if (window_) ::ShowWindow(window_, SW_SHOWNORMAL);
}

void MainWindow::RequestClose() {
    if (!window_) return;
    closeRequested_ = true;
    ::PostMessageW(window_, kCloseRequestMessage, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindow* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return CreateButtons() ? 0 : -1;
        case WM_GETMINMAXINFO: {
            // The window keeps its size on a screen smaller than it, as at 150 % on 1024 × 768.
            // The user cannot resize it, so the only sizes it ever gets are the program's own.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMaxTrackSize.x = std::max(limits->ptMaxTrackSize.x, intendedSize_.cx);
            limits->ptMaxTrackSize.y = std::max(limits->ptMaxTrackSize.y, intendedSize_.cy);
            return 0;
        }
        case WM_DPICHANGED:  // moved to a monitor of another scaling, or the scaling changed
            OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SETTINGCHANGE:  // a high-contrast theme switched on or off while the program runs
        case WM_THEMECHANGED:
            SetSkinHighContrast(HighContrastIsOn());
            if (progressShown_) RepaintProgressStrip();  // the strip follows the setting as the buttons do
            return ::DefWindowProcW(window_, message, wParam, lParam);
        case WM_ERASEBKGND: return 1;  // no erase: the paint draws every pixel once
        case WM_PAINT: {
            UniquePaintDc paint(window_);
            if (paint.Get()) PaintContent(paint.Get(), paint.UpdateArea());
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client;
            ::GetClientRect(window_, &client);
            PaintContent(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        case WM_SIZE: {
            // Windows may size the window again after WM_CREATE (cut down to the screen, Create's
            // own correction): the strip stays along the bottom edge.
            if (strip_) {
                const RECT strip = ProgressStripRect();
                ::SetWindowPos(strip_, nullptr, strip.left, strip.top, strip.right - strip.left,
                               strip.bottom - strip.top, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->hwndItem != strip_) return FALSE;
            PaintProgressStrip(item->hDC, item->rcItem);
            return TRUE;
        }
        case DM_GETDEFID: {
            // Enter asks for the default button and presses it: the focused one, as in a dialog.
            // While the buttons are busy the focus is on the window, and Enter presses nothing.
            HWND focus = ::GetFocus();
            if (buttonsBusy_ || !IsOurButton(focus)) return 0;
            return MAKELRESULT(::GetDlgCtrlID(focus), DC_HASDEFID);
        }
        case WM_ACTIVATE: OnActivate(LOWORD(wParam) != WA_INACTIVE); return 0;
        case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_CLOSE:  // close box, Alt+F4 and the system menu's Close
            Close();
            return 0;
        case kCloseRequestMessage:
            if (closeRequested_) Close();
            return 0;
        // A log-off or shutdown must not end a procedure half way: Windows shows the reason.
        case WM_QUERYENDSESSION: return shutdownBlocked_ ? FALSE : TRUE;
        case WM_DESTROY: ::PostQuitMessage(0); return 0;
        case WM_NCDESTROY: {
            // From here on nothing may reach this object through the window.
            HWND window = std::exchange(window_, nullptr);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            rememberedFocus_ = nullptr;
            return ::DefWindowProcW(window, message, wParam, lParam);
        }
        default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

bool MainWindow::CreateButtons() {
    RECT place{};
    ::GetWindowRect(window_, &place);
    const WindowFit fit = MainWindowFit(WindowDpi(window_), WorkAreaOf(place));
    dpi_ = fit.contentDpi;
    intendedSize_ = fit.size;
    systemFont_ = GuiFont(dpi_);
    for (const MainButton& entry : MainButtons()) captions_ += entry.caption;
    for (const MainButton& entry : MainButtons()) {
        const RECT place = ButtonRect(entry.id, dpi_);
        HWND button =
            ::CreateWindowExW(0, L"BUTTON", entry.caption, kButtonStyle, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, window_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), instance_, nullptr);
        if (!button || !KeepOrdinaryPushButton(button)) return false;
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(ButtonFont()), FALSE);
    }
    const RECT strip = ProgressStripRect();
    strip_ = ::CreateWindowExW(0, L"STATIC", L"", kStripStyle, strip.left, strip.top,
                               strip.right - strip.left, strip.bottom - strip.top, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRESS_STRIP)), instance_,
                               nullptr);
    return strip_ != nullptr;
}

// Windows suggests the new window rectangle, which the window takes where the window fits the
// work area at the new DPI; where it does not, the window is laid out for less and kept inside
// the work area. The buttons and their font follow and the whole client area is painted again at
// the new size.
void MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const RECT work = WorkAreaOf(suggested);
    const WindowFit fit = MainWindowFit(dpi, work);
    RECT place = suggested;
    if (fit.contentDpi != dpi)
        place = KeepInWorkArea(
            {suggested.left, suggested.top, suggested.left + fit.size.cx, suggested.top + fit.size.cy}, work);
    dpi_ = fit.contentDpi;
    GuiFont previous = std::exchange(systemFont_, GuiFont(dpi_));
    HFONT textFont = ButtonFont();
    for (const MainButton& entry : MainButtons()) {
        HWND button = ::GetDlgItem(window_, entry.id);
        if (!button) continue;
        const RECT rect = ButtonRect(entry.id, dpi_);
        ::SetWindowPos(button, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(textFont), TRUE);
    }
    // Only now that no button uses the old system font any more may it go (with `previous`).
    intendedSize_ = {place.right - place.left, place.bottom - place.top};
    ::SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void MainWindow::OnCommand(int id, int notification) {
    // Esc comes from the dialog keys as IDCANCEL and closes like the close box. Enter comes as
    // the focused button's click (DM_GETDEFID), and as IDOK, which does nothing, when no button
    // has the focus.
    if (id == IDCANCEL) {
        Close();
        return;
    }
    if (notification != BN_CLICKED) return;
    const MainButton* button = FindMainButton(id);
    if (!button) return;
    // A press while a procedure is under way (it arrives during the procedure's pauses) is
    // dropped: procedures do not nest.
    if (busy_) return;
    busy_ = true;
    if (button->procedure) {
        SetButtonsBusy(true);
        actions_.ProcedureClicked(*button->procedure, ui_);
        SetButtonsBusy(false);
    } else {
        actions_.ForumClicked(ui_);
    }
    busy_ = false;
    HideProgress();
    if (closeWhenIdle_) Close();
}

void MainWindow::SetButtonsBusy(bool busy) {
    if (!window_) return;
    if (busy) {
        // A disabled window loses the focus to nobody, and keys would then reach no window of
        // ours: the window itself holds it meanwhile, where the dialog keys still find Esc.
        HWND focus = ::GetFocus();
        if (IsOurButton(focus)) rememberedFocus_ = focus;
        if (::GetActiveWindow() == window_) ::SetFocus(window_);
    }
    buttonsBusy_ = busy;
    for (const MainButton& entry : MainButtons())
        if (HWND control = ::GetDlgItem(window_, entry.id)) ::EnableWindow(control, !busy);
    if (!busy && ::GetActiveWindow() == window_ && (::GetFocus() == window_ || !::GetFocus())) {
        HWND target = rememberedFocus_ ? rememberedFocus_ : ::GetDlgItem(window_, MainButtons()[0].id);
        if (target) ::SetFocus(target);
    }
}

// Every way of closing ends here. During a procedure the close is only noted and carried out
// once the procedure has returned, so its remaining steps never meet a destroyed window.
void MainWindow::Close() {
    if (busy_) {
        closeWhenIdle_ = true;
        return;
    }
    if (window_) ::DestroyWindow(window_);
}

void MainWindow::OnActivate(bool active) {
    // While the buttons are busy the focus waits on the window itself, and the button it came
    // from stays remembered for when they are free again.
    if (buttonsBusy_) {
        if (active) ::SetFocus(window_);
        return;
    }
    if (!active) {
        // Still ours at this point: the focus moves away only after WM_ACTIVATE.
        HWND focus = ::GetFocus();
        rememberedFocus_ = IsOurButton(focus) ? focus : nullptr;
        return;
    }
    // The first in the Tab order, 按钮1, when none had it before.
    HWND target = rememberedFocus_ ? rememberedFocus_ : ::GetDlgItem(window_, MainButtons()[0].id);
    if (target) ::SetFocus(target);
}

bool MainWindow::IsOurButton(HWND window) const {
    if (!window || !window_ || ::GetParent(window) != window_) return false;
    return FindMainButton(::GetDlgCtrlID(window)) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Painting

void MainWindow::PaintContent(HDC dc, const RECT& area) {
    RECT client;
    ::GetClientRect(window_, &client);
    const int saved = ::SaveDC(dc);
    if (progressShown_) {
        const RECT strip = ProgressStripRect();
        RECT overlap;
        if (::IntersectRect(&overlap, &strip, &area)) PaintProgressStrip(dc, strip);
        ::ExcludeClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
    }
    PaintPicture(dc, area, client);
    ::RestoreDC(dc, saved);
}

void MainWindow::PaintPicture(HDC dc, const RECT& area, const RECT& client) {
    RECT clip;
    if (::GetClipBox(dc, &clip) == NULLREGION) return;  // only the strip needed painting
    if (const PictureDib* picture = picture_.Get()) {
        const PictureRect place = PlacePicture(client.right, client.bottom, picture->width, picture->height);
        const RECT target = {place.x, place.y, place.x + place.width, place.y + place.height};
        bool drawn = true;
        RECT overlap;
        if (::IntersectRect(&overlap, &target, &area)) {
            drawn = false;
            UniqueMemoryDc source(::CreateCompatibleDC(dc));
            if (source && UpdateScaledCopy(*picture, place.width, place.height)) {
                ScopedSelectObject selectCopy(source.Get(), scaled_.bitmap.Get());
                drawn = ::BitBlt(dc, overlap.left, overlap.top, overlap.right - overlap.left,
                                 overlap.bottom - overlap.top, source.Get(), overlap.left - target.left,
                                 overlap.top - target.top, SRCCOPY);
            }
        }
        // What the picture covers is not filled again; a failed draw is filled instead.
        if (drawn) ::ExcludeClipRect(dc, target.left, target.top, target.right, target.bottom);
    }
    ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
}

bool MainWindow::UpdateScaledCopy(const PictureDib& picture, int width, int height) {
    if (scaled_ && scaled_.width == width && scaled_.height == height) return true;
    scaled_ = ScalePicture(picture, width, height);
    return static_cast<bool>(scaled_);
}

RECT MainWindow::ProgressStripRect() const {
    RECT client{};
    if (window_) ::GetClientRect(window_, &client);
    return {client.left, client.bottom - ProgressStripLayoutForDpi(dpi_).Height(), client.right,
            client.bottom};
}

void MainWindow::PaintProgressStrip(HDC target, const RECT& strip) {
    const int width = strip.right - strip.left;
    const int height = strip.bottom - strip.top;
    if (width <= 0 || height <= 0) return;
    // In the skin's colours, as the buttons are, and in high contrast when the skin in force is.
    const ProgressStripColours colours = ChooseProgressStripColours(kSkinColours, SkinHighContrast());
    const ProgressStripLayout layout = ProgressStripLayoutForDpi(dpi_);

    // Off-screen first: the strip is repainted for every step and must not flicker.
    UniqueMemoryDc memory(::CreateCompatibleDC(target));
    UniqueBitmap canvas(::CreateCompatibleBitmap(target, width, height));
    if (!memory || !canvas) return;
    ScopedSelectObject selectCanvas(memory.Get(), canvas.Get());
    HDC dc = memory.Get();

    const int lineWidth = layout.lineWidth;
    const RECT line = {0, 0, width, layout.statusLineHeight};
    FillVerticalGradient(dc, line, colours.faceTop, colours.faceBottom);
    const RECT edge = {0, 0, width, lineWidth};
    FillSolid(dc, edge, colours.outline);

    ScopedSelectObject selectFont(dc, StripFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colours.text);
    RECT text = {layout.textInset, lineWidth, width - layout.textInset, layout.statusLineHeight};
    ::DrawTextW(dc, progressStatus_.c_str(), static_cast<int>(progressStatus_.size()), &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    const RECT bar = {0, layout.statusLineHeight, width, height};
    FillSolid(dc, bar, colours.outline);
    const RECT inside = {lineWidth, layout.statusLineHeight + lineWidth, width - lineWidth,
                         height - lineWidth};
    FillSolid(dc, inside, colours.empty);
    const int done = (inside.right - inside.left) * progressPercent_ / 100;
    const RECT filled = {inside.left, inside.top, inside.left + done, inside.bottom};
    FillVerticalGradient(dc, filled, colours.filledTop, colours.filledBottom);
    if (waiting_) {
        // A band a sixth of the bar wide sweeps along it, in and out at the ends.
        const int span = inside.right - inside.left;
        const int band = std::max(1, span / 6);
        const DWORD phase = (::GetTickCount() - waitStart_) % kWaitSweepMs;
        const int left = inside.left - band +
                         static_cast<int>((span + band) * static_cast<long long>(phase) / kWaitSweepMs);
        RECT moving = {std::max<LONG>(left, inside.left), inside.top,
                       std::min<LONG>(left + band, inside.right), inside.bottom};
        FillSolid(dc, moving, colours.moving);
    }

    ::BitBlt(target, strip.left, strip.top, width, height, dc, 0, 0, SRCCOPY);
}

void MainWindow::ShowProgress(std::wstring_view status, int percent) {
    progressShown_ = true;
    progressStatus_.assign(status);
    progressPercent_ = std::clamp(percent, 0, 100);
    if (strip_) {
        // What a screen reader reads: the status line and the share done.
        const std::wstring spoken =
            progressStatus_ + L" " + DecimalText(static_cast<uint64_t>(progressPercent_)) + L"%";
        ::SetWindowTextW(strip_, spoken.c_str());
        ::ShowWindow(strip_, SW_SHOWNA);
    }
    RepaintProgressStrip();
}

void MainWindow::HideProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    progressStatus_.clear();
    progressPercent_ = 0;
    if (strip_) {
        ::ShowWindow(strip_, SW_HIDE);
        ::SetWindowTextW(strip_, L"");
    }
    RepaintProgressStrip();
}

void MainWindow::Wait(int milliseconds) {
    waiting_ = true;
    waitStart_ = ::GetTickCount();
    WaitProcessingMessages(milliseconds, kWaitFrameMs, [this] {
        if (progressShown_) RepaintProgressStrip();
    });
    waiting_ = false;
    if (progressShown_) RepaintProgressStrip();
}

void MainWindow::BlockShutdown(std::wstring_view reason) {
    shutdownBlocked_ = true;
    if (window_) ::ShutdownBlockReasonCreate(window_, std::wstring(reason).c_str());
}

void MainWindow::AllowShutdown() {
    if (!shutdownBlocked_) return;
    shutdownBlocked_ = false;
    if (window_) ::ShutdownBlockReasonDestroy(window_);
}

// The procedure holds the thread between its steps, so the strip is painted here and now.
// Only paint messages are taken from the queue: input must wait for the procedure's pauses.
void MainWindow::RepaintProgressStrip() {
    if (!window_) return;
    const RECT strip = ProgressStripRect();
    ::InvalidateRect(window_, &strip, FALSE);
    if (strip_ && ::IsWindowVisible(strip_)) ::InvalidateRect(strip_, nullptr, FALSE);
    ::UpdateWindow(window_);
    if (strip_) ::UpdateWindow(strip_);
    MSG message;
    // Bounded, in case some window of the thread keeps its update region.
    for (int i = 0; i < 16 && ::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        // PeekMessage hands out a pending WM_QUIT whatever the filter: it goes back for the loop.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::DispatchMessageW(&message);
    }
}

}  // namespace velmora
