// What the probe and the procedures tell the player while they run: the status line and the share
// done, the boxes, and the waits in which the window keeps answering.
#pragma once

#include <windows.h>

#include <string_view>

namespace velmora {

class Feedback {
   public:
    // A task-modal box without owner; `icon` is MB_ICONINFORMATION or MB_ICONERROR. Returns when closed.
    virtual void ShowMessage(std::wstring_view text, std::wstring_view caption, UINT icon) = 0;
    // A Yes/No question in the same kind of box; true for Yes.
    virtual bool AskYesNo(std::wstring_view text, std::wstring_view caption) = 0;
    // The progress strip while a procedure runs: a status line and share done (0..100).
    virtual void ShowProgress(std::wstring_view status, int percent) = 0;
    // Takes the progress strip away again.
    virtual void HideProgress() = 0;
    // Waits the given time while the window keeps answering its messages: one of a procedure's
    // pauses, or the time between two tries of a file another program holds for a moment. The
    // status line shown just before says which to the player.
    virtual void Wait(int milliseconds) = 0;

   protected:
    // Never destroyed through this interface: each object is destroyed as what it is.
    ~Feedback() = default;
};

}  // namespace velmora
