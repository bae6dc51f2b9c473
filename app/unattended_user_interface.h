// The UserInterface of a run started with /install or /uninstall: no window, and with /quiet
// no box either.
#pragma once

#include <optional>
#include <string>

#include "app/control_skin.h"
#include "app/shutdown_blocker.h"
#include "base/owners.h"
#include "installer/user_interface.h"

namespace velmora {

class UnattendedUserInterface final : public UserInterface {
   public:
    explicit UnattendedUserInterface(bool quiet) : quiet_(quiet) {}

    // A box as the window's run shows it; with /quiet the caption and text go to the standard
    // error handle (WriteToStandardError) when there is one, and nowhere else.
    void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) override;
    // With /quiet nobody is there to answer: no.
    bool AskYesNo(std::wstring_view text, std::wstring_view caption) override;
    // There is no window: progress goes nowhere.
    void ShowProgress(std::wstring_view, int) override {}
    void HideProgress() override {}
    // The pauses stay as they are: the procedures' timing does not depend on how they were
    // started. A wait for a held file says nothing: it ends in success or in the held-file message.
    void Wait(int milliseconds) override;

    void ApplySkin() override;
    // No window to show or close.
    void ShowWindow() override {}
    void RequestClose() override {}
    // Held off by a hidden window, as the main window holds it off in the window's run.
    void BlockShutdown(std::wstring_view reason) override { shutdown_.Block(reason); }
    void AllowShutdown() override { shutdown_.Allow(); }
    bool IsElevated() override;
    // Keeps the elevated instance's process, so the run can end with its exit code.
    bool RestartAsAdministrator(Procedure procedure) override;
    bool RestartedCopyDone() override;

    // The process a restart with administrator rights started, or an empty handle.
    const UniqueHandle& ElevatedProcess() const { return elevated_; }

   private:
    const bool quiet_;
    UniqueHandle elevated_;
    ShutdownBlocker shutdown_;
    std::optional<ControlSkin> skin_;
};

// Writes a text to the standard error handle, when the process has one: to a console as UTF-16
// text (WriteConsoleW), to a file or pipe as UTF-8.
void WriteToStandardError(std::wstring_view text);

}  // namespace velmora
