// The check, once at start-up, that the installer stands in the game folder.
#pragma once

#include <string>

#include "installer/user_interface.h"

namespace velmora {

// Applies the skin, looks for Scene.pck in the run directory and either shows the notice and
// the window, or explains where to run the installer and asks the window to close.
void ProbeGameDirectory(const std::wstring& runDirectory, UserInterface& ui);

// The same gate for a run from the command line: applies the skin and looks for Scene.pck;
// when it is missing, explains where to run the installer and returns false. No notice, no window.
bool FindGameDirectory(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
