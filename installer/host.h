// What the program around the probe and the procedures does for them: the skin, the window, the
// log-off block and the restart with administrator rights. Nothing of it is told to the player.
#pragma once

#include <string_view>

#include "installer/procedure_description.h"

namespace velmora {

class Host {
   public:
    // Puts the control skin in force on the thread (first step of the probe).
    virtual void ApplySkin() = 0;
    // The main window: show it, or ask it to close (it is destroyed by the message loop).
    virtual void ShowWindow() = 0;
    virtual void RequestClose() = 0;
    // While a procedure changes the game folder: a log-off or shutdown is held off with this
    // reason until AllowShutdown.
    virtual void BlockShutdown(std::wstring_view reason) = 0;
    virtual void AllowShutdown() = 0;
    // Whether this process already has administrator rights; then it never offers them.
    virtual bool IsElevated() = 0;
    // Starts the installer once more with administrator rights ("runas"), carrying on with the
    // procedure without a desktop folder (its description's restartArguments); true when it started.
    virtual bool RestartAsAdministrator(Procedure procedure) = 0;
    // Waits until the copy RestartAsAdministrator started has ended, the thread's messages
    // dispatched meanwhile (a window is hidden: that copy shows its own boxes); true when it ended
    // with its procedure done (exit code 0), false when it did not or its end cannot be had.
    virtual bool RestartedCopyDone() = 0;

   protected:
    // Never destroyed through this interface: each object is destroyed as what it is.
    ~Host() = default;
};

}  // namespace velmora
