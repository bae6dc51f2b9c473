// MainWindow: the installer's one window, its three buttons, painting, keys and event wiring.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/background_picture.h"
#include "app/dpi.h"
#include "app/readable_font.h"
#include "app/window_actions.h"
#include "app/window_layout.h"
#include "app/window_user_interface.h"
#include "base/owners.h"
#include "installer/user_interface.h"

namespace velmora {

// The main window at `dpi` in that work area: 794 × 473 at 96 DPI, and elsewhere the 96-DPI
// client area scaled, in the frame Windows draws at that DPI; scaled less where that would not
// fit the work area (FitWindowToWorkArea).
WindowFit MainWindowFit(UINT dpi, const RECT& workArea);
// The work area (the screen less the taskbar) of the monitor the rectangle lies most on.
RECT WorkAreaOf(const RECT& place);
// Where the window starts: centred on the whole primary screen, not its work area, but moved into
// the work area where it would reach past it (under a taskbar) and fits; as large as
// MainWindowFit gives for the system DPI and that work area.
RECT MainWindowPlace();

class MainWindow final : public WindowHost {
   public:
    explicit MainWindow(WindowActions& actions);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Registers the class, builds the window hidden with its top-left corner at (left, top), as
    // large as MainWindowFit gives for the system DPI (sized again about its centre should its
    // own DPI differ, and kept inside the work area), and its buttons shown inside it, then
    // raises the created event. False when the window could not be made; the created event has
    // not run then.
    bool Create(HINSTANCE instance, int left, int top);

    // Null once the window has been destroyed.
    HWND Handle() const override { return window_; }
    UserInterface& Ui() { return ui_; }

    // Shows the window activated, where and as large as it was built.
    void Show() override;
    // Marks the window for closing and posts itself a message; the window is destroyed when
    // that message is handled, without any close query.
    void RequestClose() override;
    // The status strip along the bottom edge while a procedure runs, repainted at once.
    // The strip is also a child control whose text is the status line and the share done, so a
    // screen reader can read it.
    void ShowProgress(std::wstring_view status, int percent) override;
    void HideProgress() override;
    // A pause of the procedure (or a wait for a file another program holds): the window answers
    // its messages, and a band keeps moving along the strip's bar, so the player sees that
    // the program waits and has not hung.
    void Wait(int milliseconds) override;
    // While a procedure changes files: a log-off or shutdown is refused with this reason.
    void BlockShutdown(std::wstring_view reason) override;
    void AllowShutdown() override;

   private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateButtons();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnCommand(int id, int notification);
    void Close();
    void OnActivate(bool active);
    bool IsOurButton(HWND window) const;
    // The buttons disabled while a procedure runs, which a screen reader reports as unavailable;
    // the focus waits on the window itself meanwhile, so Esc still reaches it.
    void SetButtonsBusy(bool busy);
    // The font for the buttons (judged by their captions) and for the strip (by its status line).
    HFONT ButtonFont() { return fonts_.For(systemFont_.Get(), captions_); }
    HFONT StripFont() { return fonts_.For(systemFont_.Get(), progressStatus_); }

    void PaintContent(HDC dc, const RECT& area);
    void PaintPicture(HDC dc, const RECT& area, const RECT& client);
    bool UpdateScaledCopy(const PictureDib& picture, int width, int height);
    void PaintProgressStrip(HDC dc, const RECT& strip);
    RECT ProgressStripRect() const;
    void RepaintProgressStrip();

    WindowActions& actions_;
    WindowUserInterface ui_{*this};
    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    bool classRegistered_ = false;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    // The DPI the window's content is laid out for (its own, or less where the window would not
    // fit the work area) and the system's font for it; the readable fonts made
    // for it (and for the DPIs before, whose fonts controls may still hold) are kept in fonts_.
    UINT dpi_ = kDefaultDpi;
    GuiFont systemFont_;
    ReadableFonts fonts_;
    std::wstring captions_;  // every button's caption, one after the other
    SIZE intendedSize_{};    // the outer size the program gives the window
    BackgroundPicture picture_;
    // The picture scaled to its place once (ScalePicture); later paints copy from it, so a
    // partial repaint matches the whole. Made again when the place's size changes. The same
    // filter serves every display: on 16 bits or fewer the copy's colours are only rounded to
    // the display's, which a colour-on-colour stretch does too, after dropping pixels.
    PictureDib scaled_;

    // Re-entry guard: an install or uninstall dispatches messages during its pauses, so button
    // presses and closes can arrive while it is still under way.
    bool busy_ = false;
    bool closeWhenIdle_ = false;
    bool closeRequested_ = false;
    bool buttonsBusy_ = false;

    HWND rememberedFocus_ = nullptr;
    HWND strip_ = nullptr;  // the progress strip's control, shown while a procedure runs

    bool progressShown_ = false;
    bool shutdownBlocked_ = false;
    std::wstring progressStatus_;
    int progressPercent_ = 0;
    bool waiting_ = false;  // in a pause: the bar's band moves
    DWORD waitStart_ = 0;
};

}  // namespace velmora
