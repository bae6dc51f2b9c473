// Restarting the installer with administrator rights, so that it carries on with the procedure.
#pragma once

#include <string>

#include "base/owners.h"

namespace velmora {

// True when this process's token is elevated (TokenElevation); false when it cannot be asked.
bool ProcessIsElevated();

// Starts this program once more with the "runas" verb and the given arguments (a procedure's
// restartArguments, procedure_description.h); false when it did not start (the user declined the
// prompt). `process`, when given, receives its handle.
bool StartElevated(const std::wstring& arguments, UniqueHandle* process = nullptr);

}  // namespace velmora
