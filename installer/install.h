// The install procedure behind "安装汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

Outcome InstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
