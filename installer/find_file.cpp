// FindFileName: a directory search for one path, skipping directories.
#include "installer/find_file.h"

#include <windows.h>

#include "base/owners.h"

namespace velmora {

std::wstring FindFileName(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW(path.c_str(), &found));
    if (!search) return std::wstring();
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return found.cFileName;
    } while (::FindNextFileW(search.Get(), &found));
    return std::wstring();
}

}  // namespace velmora
