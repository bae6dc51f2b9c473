// DeleteWhateverItsAttributes: a delete that a read-only attribute does not stop.
#include "installer/delete_file.h"

namespace velmora {

DWORD DeleteWhateverItsAttributes(const std::wstring& path) {
    if (::DeleteFileW(path.c_str())) return ERROR_SUCCESS;
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Only the attribute is dealt with here: a file closed by its permissions or held open stays.
    if (code != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_READONLY))
        return code;
    if (!::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return code;
    if (::DeleteFileW(path.c_str())) return ERROR_SUCCESS;
    const DWORD again = ::GetLastError();
    ::SetFileAttributesW(path.c_str(), attributes);
    return again;
}

}  // namespace velmora
