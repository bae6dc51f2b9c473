// Looks a file up by its full path, the way a directory search sees it.
#pragma once

#include <windows.h>

#include <string>

namespace velmora {

// The bare name, in the letter case stored on disk, of the first entry that matches the path
// and is not a directory; "" when there is none or the search cannot be made. `error`, when
// given, receives why there is none: the search's Windows code (ERROR_FILE_NOT_FOUND when it
// met only directories), or ERROR_SUCCESS when a file was found.
std::wstring FindFileName(const std::wstring& path, DWORD* error = nullptr);

}  // namespace velmora
