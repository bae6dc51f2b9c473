// Holding off a log-off or shutdown while a procedure runs without the main window: Windows asks
// top-level windows, so a run from the command line keeps a hidden one for the time it holds off.
#pragma once

#include <string_view>

#include "base/owners.h"

namespace velmora {

class ShutdownBlocker {
   public:
    // Creates the hidden window, which answers "not now" to a log-off or shutdown and gives
    // Windows the reason to show. A window that cannot be made holds nothing off: the run goes
    // on as it would without this.
    void Block(std::wstring_view reason);
    // Lets a log-off or shutdown go ahead again.
    void Allow();
    // The hidden window while blocking, else null.
    HWND Window() const { return window_.Get(); }

   private:
    UniqueWindow window_;
};

}  // namespace velmora
