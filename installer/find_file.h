// Looks a file up by its full path, the way a directory search sees it.
#pragma once

#include <string>

#include "base/win_error.h"

namespace velmora {

// The bare name, in the letter case stored on disk, of the first entry that matches the path
// and is not a directory; or why there is none, with the path searched: NotFound when nothing
// (or only directories) matched, PathTooLong when the path passes what the volume takes
// (ERROR_FILENAME_EXCED_RANGE), else the search's Windows code.
Result<std::wstring> FindFileName(const std::wstring& path);

}  // namespace velmora
