// The real UserInterface: message boxes, the waits and the progress strip of the main window.
#pragma once

#include <optional>

#include "app/control_skin.h"
#include "base/owners.h"
#include "installer/user_interface.h"

namespace velmora {

// What the user interface needs of the window it belongs to (MainWindow): the window, its
// strip, its pauses and its log-off block.
class WindowHost {
   public:
    virtual ~WindowHost() = default;
    virtual HWND Handle() const = 0;  // null once the window has been destroyed
    virtual void Show() = 0;
    virtual void RequestClose() = 0;
    virtual void ShowProgress(std::wstring_view status, int percent) = 0;
    virtual void HideProgress() = 0;
    virtual void Wait(int milliseconds) = 0;
    virtual void BlockShutdown(std::wstring_view reason) = 0;
    virtual void AllowShutdown() = 0;
};

class WindowUserInterface final : public UserInterface {
   public:
    explicit WindowUserInterface(WindowHost& window) : window_(window) {}

    // What the player is told.
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override;
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override;
    void ShowProgress(std::wstring_view status, int percent) override;
    void HideProgress() override;
    void Wait(int milliseconds) override;

    // What the host does.
    void ApplySkin() override;
    void ShowWindow() override;
    void RequestClose() override;
    void BlockShutdown(std::wstring_view reason) override;
    void AllowShutdown() override;
    bool IsElevated() override;
    // Keeps the restarted copy's process, so the install can wait for it and save the shortcut.
    bool RestartAsAdministrator(Procedure procedure) override;
    // The window is hidden meanwhile: the restarted copy shows its own boxes.
    bool RestartedCopyDone() override;

   private:
    WindowHost& window_;
    UniqueHandle restarted_;
    std::optional<ControlSkin> skin_;  // on from the notice until the window is gone
};

}  // namespace velmora
