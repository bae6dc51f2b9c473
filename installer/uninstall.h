// The uninstall procedure behind "卸载汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
