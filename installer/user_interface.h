// What the probe and the procedures need from the window and the user, so they can run
// in-process under a fake in tests.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "installer/procedure_description.h"

namespace velmora {

class UserInterface {
   public:
    virtual ~UserInterface() = default;

    // Puts the control skin in force on the thread (first step of the probe).
    virtual void ApplySkin() = 0;
    // A task-modal box without owner; `icon` is MB_ICONINFORMATION or MB_ICONERROR. Returns when closed.
    virtual void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) = 0;
    // A Yes/No question in the same kind of box; true for Yes.
    virtual bool AskYesNo(std::wstring_view text, std::wstring_view caption) = 0;
    // Waits the given time while the window keeps answering its messages.
    virtual void Pause(int milliseconds) = 0;
    // Waits between two tries of a file another program holds for a moment, the window answering
    // as in a pause; it is none of the procedure's pauses (the status line already names the file).
    virtual void WaitWhileHeld(int milliseconds) = 0;
    // The progress strip while a procedure runs: a status line and share done (0..100).
    virtual void ShowProgress(std::wstring_view status, int percent) = 0;
    // Takes the progress strip away again.
    virtual void HideProgress() = 0;
    // While a procedure changes the game folder: a log-off or shutdown is held off with this
    // reason until AllowShutdown.
    virtual void BlockShutdown(std::wstring_view reason) = 0;
    virtual void AllowShutdown() = 0;
    // The main window: show it, or ask it to close (it is destroyed by the message loop).
    virtual void ShowWindow() = 0;
    virtual void RequestClose() = 0;
    // Starts the installer once more with administrator rights ("runas"), carrying on with the
    // procedure without a desktop folder (its description's restartArguments); true when it started.
    virtual bool RestartAsAdministrator(Procedure procedure) = 0;
    // Waits until the copy RestartAsAdministrator started has ended, the thread's messages
    // dispatched meanwhile (a window is hidden: that copy shows its own boxes); true when it ended
    // with its procedure done (exit code 0), false when it did not or its end cannot be had.
    virtual bool RestartedCopyDone() = 0;
    // Whether this process already has administrator rights; then it never offers them.
    virtual bool IsElevated() = 0;
};

}  // namespace velmora
