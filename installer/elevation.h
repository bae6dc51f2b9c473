// Restarting the installer with administrator rights, so that it carries on with the procedure.
#pragma once

#include <string>

#include "base/owners.h"
#include "installer/outcome.h"

namespace velmora {

// One argument quoted so that CommandLineToArgvW gives it back unchanged: in double quotes
// when it is empty or holds a space, tab or quote, with the backslashes before a quote (and
// before the closing quote) doubled.
std::wstring QuoteArgument(const std::wstring& argument);

// What a restart with administrator rights is given: the procedure to carry on and the desktop
// folder of the user who started it, so the shortcut lands on that user's desktop and not on
// the administrator's.
std::wstring RestartArguments(Procedure procedure, const std::wstring& desktop);

// True when this process's token is elevated (TokenElevation); false when it cannot be asked.
bool ProcessIsElevated();

// Starts this program once more with the "runas" verb and the given arguments; false when it
// did not start (the user declined the prompt). `process`, when given, receives its handle.
bool StartElevated(const std::wstring& arguments, UniqueHandle* process = nullptr);

}  // namespace velmora
