// The real UserInterface: message boxes, the pause and the progress strip of the main window.
#pragma once

#include <optional>

#include "app/control_skin.h"
#include "installer/user_interface.h"

namespace velmora {

class MainWindow;

class WindowUserInterface final : public UserInterface {
   public:
    explicit WindowUserInterface(MainWindow& window) : window_(window) {}

    void ApplySkin() override;
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override;
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override;
    void Pause(int milliseconds) override;
    void WaitWhileHeld(int milliseconds) override;
    void ShowProgress(std::wstring_view status, int percent) override;
    void HideProgress() override;
    void BlockShutdown(std::wstring_view reason) override;
    void AllowShutdown() override;
    void ShowWindow() override;
    void RequestClose() override;
    bool RestartAsAdministrator(Procedure procedure, const std::wstring& desktop) override;
    bool IsElevated() override;

   private:
    MainWindow& window_;
    std::optional<ControlSkin> skin_;  // on from the notice until the window is gone
};

}  // namespace velmora
