// The uninstall procedure behind "卸载汉化".
#pragma once

#include <string>

#include "installer/found_names.h"
#include "installer/outcome.h"
#include "installer/user_interface.h"

namespace velmora {

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui, FoundNames& found);

}  // namespace velmora
