// Folder checks and creation on the disk.
#include "base/folders.h"

#include <windows.h>

#include "base/path.h"

namespace velmora {

// One attribute query decides both how far to climb to an existing folder and which prefixes need
// creating; a failed query counts as no folder.
bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring NearestExistingFolder(std::wstring folder) {
    while (!folder.empty() && !IsDirectory(folder)) folder = DirectoryOfPath(folder);
    return folder;
}

Status CreateDirectories(std::wstring path) {
    // The loop cuts only at backslashes, so the last folder needs one after it.
    if (path.empty() || path.back() != L'\\') path += L'\\';
    for (size_t end = path.find(L'\\', RootLength(path)); end != std::wstring::npos;
         end = path.find(L'\\', end + 1)) {
        const std::wstring folder = path.substr(0, end);
        if (folder.empty() || IsDirectory(folder)) continue;
        if (::CreateDirectoryW(folder.c_str(), nullptr)) continue;
        // Taken before IsDirectory asks the disk again, which may replace the code.
        const DWORD code = ::GetLastError();
        if (IsDirectory(folder)) continue;  // made meanwhile by someone else
        return Status::Failed(folder, code);
    }
    return Status::Ok();
}

}  // namespace velmora
