// The folder the installer's own program file lies in, and game-folder paths built from it.
#pragma once

#include <string>

// JoinPath and DirectoryOfPath, which build on the run directory.
#include "base/path.h"

namespace velmora {

// The full path of the running program, however long (the buffer grows until it fits).
std::wstring OwnProgramPath();

// The folder of the running program, without a trailing backslash (DirectoryOfPath of its path:
// at a drive root the bare drive, "D:").
std::wstring RunDirectory();

}  // namespace velmora
