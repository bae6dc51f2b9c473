// The procedure a button or the command line names, run by its value.
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/procedure_description.h"
#include "installer/user_interface.h"

namespace velmora {

// InstallTranslation or UninstallTranslation in the game folder. `desktop`: where the install
// saves its shortcut, with its trailing backslash ("" for none); the uninstall saves none.
Outcome RunProcedure(Procedure procedure, const std::wstring& runDirectory, const std::wstring& desktop,
                     UserInterface& ui);

}  // namespace velmora
