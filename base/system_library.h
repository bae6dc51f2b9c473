// Windows' own DLLs, from the system folder only. An installer is started from a download folder,
// where a DLL planted under a system name would otherwise be loaded in place of the real one.
#pragma once

#include <windows.h>

#include <string_view>

#include "base/owners.h"

namespace velmora {

// From here on, every DLL loaded by name, by the program or by Windows' own DLLs for it, comes
// from the system folder only. Windows 7 has that (SetDefaultDllDirectories) only with KB2533623,
// part of its updates since 2011: without it this changes nothing and returns false.
bool LoadDllsFromSystemFolderOnly();

// The DLL of that bare name (L"msimg32.dll") from the system folder, with the DLLs it imports
// from there too; empty when it cannot be loaded. Without KB2533623 it is loaded by its full path
// in the system folder, whose DLLs are then looked for first.
UniqueModule LoadSystemLibrary(std::wstring_view name);

}  // namespace velmora
