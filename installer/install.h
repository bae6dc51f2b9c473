// The install procedure behind "安装汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

// The install's steps, words and payload are its description's (procedure_description.h).
// `desktop`: the folder the shortcut goes into, with its trailing backslash ("" for none). When
// the game folder is closed to the user and a copy with administrator rights carries the install
// on (HandedOver), the shortcut is saved here, as this user, once that copy has installed.
Outcome InstallTranslation(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui);

}  // namespace velmora
