// The install procedure behind "安装汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

// `desktop`: the folder the shortcut goes into, with its trailing backslash.
Outcome InstallTranslation(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui);

}  // namespace velmora
