// The check, once at start-up, that the installer stands in the game folder.
#pragma once

#include <windows.h>

#include <string>

#include "base/win_error.h"
#include "installer/user_interface.h"

namespace velmora {

// What the search for Scene.pck in the run directory tells (FindFileName's result): found, the
// game folder; not found, no game folder, unless the searched path passes the longest path
// Windows and the game can use (or the volume refused its length): Windows without long-path
// support cannot look there at all, so a missing file proves nothing, and the failure's cause
// is PathTooLong.
Status JudgeGameFolder(const Result<std::wstring>& sceneSearch);

// Applies the skin, looks for Scene.pck in the run directory and either shows the notice and
// the window, or explains where to run the installer and asks the window to close.
void ProbeGameDirectory(const std::wstring& runDirectory, UserInterface& ui);

// The same gate for a run from the command line, which has put its skin in force before: looks
// for Scene.pck; when it is missing, explains where to run the installer (or that the folder's
// path is too long) and returns false. No notice, no window.
bool CheckGameFolderOrExplain(const std::wstring& runDirectory, Feedback& player);

}  // namespace velmora
