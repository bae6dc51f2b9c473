// Restarting the installer with administrator rights, so that it carries on with the procedure.
#pragma once

#include <string>

#include "base/owners.h"
#include "installer/outcome.h"

namespace velmora {

// What a restart with administrator rights is given: the procedure to carry on, and for the
// install /noshortcut: the copy with administrator rights touches no desktop folder (one that
// the user names may hold anybody's links); the copy that started it saves the shortcut as the
// user once that copy is done.
std::wstring RestartArguments(Procedure procedure);

// True when this process's token is elevated (TokenElevation); false when it cannot be asked.
bool ProcessIsElevated();

// Starts this program once more with the "runas" verb and the given arguments; false when it
// did not start (the user declined the prompt). `process`, when given, receives its handle.
bool StartElevated(const std::wstring& arguments, UniqueHandle* process = nullptr);

}  // namespace velmora
