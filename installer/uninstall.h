// The uninstall procedure behind "卸载汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/preflight.h"
#include "installer/user_interface.h"

namespace velmora {

// What an uninstall in the folder will change, as its steps list it (for the launcher and the
// xp3 patch found there): the plan its check before changing tests.
ChangePlan UninstallPlan(const std::wstring& runDirectory);

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
