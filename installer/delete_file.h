// Deleting a file the procedures remove whatever its attributes.
#pragma once

#include <windows.h>

#include <string>

namespace velmora {

// Deletes the file; when its read-only attribute is what refuses the delete, clears it and
// tries once more, and puts it back should that fail too, so a file that stays is as it was.
// ERROR_SUCCESS when the file is gone now, else the Windows code (ERROR_FILE_NOT_FOUND and
// ERROR_PATH_NOT_FOUND when there was none).
DWORD DeleteWhateverItsAttributes(const std::wstring& path);

}  // namespace velmora
