// The uninstall procedure behind "卸载汉化".
#pragma once

#include <string>

#include "installer/outcome.h"
#include "installer/preflight.h"
#include "installer/procedure_table.h"
#include "installer/user_interface.h"

namespace velmora {

// The uninstall's steps, for the launcher and the xp3 patch as they are spelt in the folder ("" for
// no xp3 patch).
ProcedureTable UninstallTable(const std::wstring& launcher, const std::wstring& xp3);

// What an uninstall in the folder will change, as its steps list it (for the launcher and the
// xp3 patch found there): the plan its check before changing tests.
ChangePlan UninstallPlan(const std::wstring& runDirectory);

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui);

}  // namespace velmora
