// FolderLock: a lock file in the game folder, held open without sharing and deleted on close.
#include "installer/folder_lock.h"

#include <windows.h>

#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/open_folder.h"

namespace velmora {

Status FolderLock::Acquire(const std::wstring& folder) {
    file_.Reset();
    const std::wstring path = JoinPath(folder, kFolderLockFile);
    // A new file never follows a link at its name: where anything stands there, CREATE_NEW fails.
    // No sharing: a second copy's open of the file fails with a sharing violation.
    constexpr DWORD kAccess = GENERIC_READ | DELETE;
    constexpr DWORD kFlags =
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
    file_.Reset(::CreateFileW(path.c_str(), kAccess, 0, nullptr, CREATE_NEW,
                              kFlags | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (file_) return Status::Ok();
    const DWORD code = ::GetLastError();
    const Status busy = Status::Failed(path, code, Cause::Busy);
    if (code == ERROR_SHARING_VIOLATION) return busy;
    if (code == ERROR_ACCESS_DENIED) {
        // No file there: the folder refuses this user a new file. A file there that this user may
        // not open is another user's lock (or one being let go at this moment).
        return NothingAt(path) ? Status::Failed(path, code, Cause::Denied) : busy;
    }
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return Status::Failed(folder, code);
    // A lock file nobody holds (the system that held it went down): taken over, but only when it
    // is a plain file at its name. A link there is never opened for deleting.
    const Result<OpenFolder> opened = OpenFolder::Open(folder);
    if (!opened) return Status::Failed(folder, opened.failure().code);
    const OpenFolder& held = *opened;
    UniqueFile existing(::CreateFileW(path.c_str(), kAccess, 0, nullptr, OPEN_EXISTING, kFlags, nullptr));
    if (!existing) {
        const DWORD openCode = ::GetLastError();
        if (openCode == ERROR_SHARING_VIOLATION || openCode == ERROR_ACCESS_DENIED)
            return Status::Failed(path, openCode, Cause::Busy);
        // Not there to open although the name is taken: a link that leads nowhere.
        return IsNotFound(openCode) ? LinkRefused(path) : Status::Failed(path, openCode);
    }
    OpenedName what;
    if (!held.CheckOwn(existing.Get(), kFolderLockFile, &what) ||
        (what.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return LinkRefused(path);
    if (Status marked = DeleteOpenFile(existing.Get(), path); !marked) return marked;
    file_ = std::move(existing);
    return Status::Ok();
}

}  // namespace velmora
