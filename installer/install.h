// The install procedure behind "安装汉化".
#pragma once

#include <string>

#include "installer/user_interface.h"

namespace velmora {

void InstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
