// The uninstall procedure behind "卸载汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

// The uninstall's steps, words and payload are its description's (procedure_description.h); its
// steps delete the launcher and the xp3 patch as they are spelt in the folder. None there: the
// translation is not installed, and nothing is changed.
Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
