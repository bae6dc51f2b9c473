// FindFileName: a directory search for one path, skipping directories.
#include "installer/find_file.h"

#include <windows.h>

#include "base/owners.h"

namespace velmora {

// Runs a directory search on the path and returns the stored name of the first match that is not a
// directory, reporting the reason alongside.
std::wstring FindFileName(const std::wstring& path, DWORD* error) {
    DWORD ignored = 0;
    // Binding to a local when no pointer is given lets each exit set the reason without a test.
    DWORD& why = error ? *error : ignored;
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW(path.c_str(), &found));
    if (!search) {
        why = ::GetLastError();
        return std::wstring();
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            why = ERROR_SUCCESS;
            return found.cFileName;
        }
    } while (::FindNextFileW(search.Get(), &found));
    why = ERROR_FILE_NOT_FOUND;
    return std::wstring();
}

}  // namespace velmora
