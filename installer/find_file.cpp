// FindFileName: a directory search for one path, skipping directories.
#include "installer/find_file.h"

#include <windows.h>

#include "base/owners.h"

namespace velmora {

Result<std::wstring> FindFileName(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    UniqueFind search(::FindFirstFileW(path.c_str(), &found));
    if (!search) {
        const DWORD code = ::GetLastError();
        const Cause cause = IsNotFound(code)                     ? Cause::NotFound
                            : code == ERROR_FILENAME_EXCED_RANGE ? Cause::PathTooLong
                                                                 : Cause::Windows;
        return Status::Failed(path, code, cause);
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::wstring(found.cFileName);
    } while (::FindNextFileW(search.Get(), &found));
    return Status::Failed(path, ERROR_FILE_NOT_FOUND, Cause::NotFound);
}

}  // namespace velmora
