// What stands at a name: the file itself, or a link that leads somewhere else. On Windows a link
// is a reparse point; under Wine a Unix symbolic link is none, and Wine follows it even when asked
// not to: there only the final path of the opened file shows where the name leads.
#pragma once

#include <windows.h>

#include <string>

#include "base/win_error.h"

namespace velmora {

// The code of a failure that refuses a name for being a link (a reparse point, a name whose file
// lies elsewhere, or a link that leads nowhere): the program never writes through one.
inline constexpr DWORD kLinkRefused = ERROR_CANT_RESOLVE_FILENAME;

// The path the handle really opened, as the file system resolves it ("\\?\C:\..."); "" when the
// system cannot say.
std::wstring FinalPathOf(HANDLE handle);

// Paths as the file system compares them: letter case does not count.
bool SamePath(const std::wstring& a, const std::wstring& b);

// The final path of an existing folder into `finalPath`, the folder opened whatever its rights
// (only its name is read); the failure names the folder.
Status FinalFolderPath(const std::wstring& folder, std::wstring& finalPath);

// What an opened name turned out to be.
enum class NameIs {
    TheFile,  // a plain file at the name, reached as itself
    Folder,   // a folder stands there
    Link,     // a link: a reparse point, or a name whose file lies elsewhere (Wine)
};
// `opened` was opened with FILE_FLAG_OPEN_REPARSE_POINT (and FILE_FLAG_BACKUP_SEMANTICS, so a
// folder opens too) by the name `expectedFinalPath` names in its folder's final path.
NameIs WhatIsAtName(HANDLE opened, const std::wstring& expectedFinalPath);

// Gives the opened file another name in the same folder (FileRenameInfo), so the file that was
// checked is the one moved, not whatever its name leads to by then; never over another file.
Status RenameOpenedFile(HANDLE opened, const std::wstring& newPath);

// Marks the opened file to be deleted when its last handle closes (FileDispositionInfo).
Status DeleteOpenedFile(HANDLE opened, const std::wstring& path);

}  // namespace velmora
