// RemoveFile and MoveFileOver: each change tried while held, then confirmed on the disk.
#include "installer/disk_door.h"

namespace velmora {

namespace {

// One try of the delete: ERROR_SUCCESS once the name is gone.
DWORD DeleteOnce(const std::wstring& path) {
    DiskCalls& calls = SystemDiskCalls();
    if (!calls.deleteFile(path.c_str())) {
        const DWORD code = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        // Only the attribute is dealt with here: a file closed by its permissions or held stays.
        if (code != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_READONLY))
            return code;
        if (!SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return code;
        if (!calls.deleteFile(path.c_str())) {
            const DWORD again = ::GetLastError();
            (void)SetAttributes(path, attributes);
            return again;
        }
    }
    // Answered, but is the name gone? It stays while another program holds the file with delete
    // sharing, and under Wine in a folder that no longer lets names be removed.
    return NothingAt(path) ? ERROR_SUCCESS : ERROR_DELETE_PENDING;
}

}  // namespace

bool IsNotFound(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

DiskCalls& SystemDiskCalls() {
    static DiskCalls calls;
    return calls;
}

bool NothingAt(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && IsNotFound(::GetLastError());
}

Status RemoveFile(const std::wstring& path, const HeldFileWait& wait, bool* existed) {
    bool found = false;
    const Status removed = RetryWhileHeld(
        [&] {
            const DWORD code = DeleteOnce(path);
            if (code == ERROR_SUCCESS) {
                found = true;
                return Status::Ok();
            }
            if (IsNotFound(code)) return Status::Ok();
            return Status::Failed(path, code);
        },
        wait, true);
    if (existed) *existed = found;
    return removed;
}

Status SetAttributes(const std::wstring& path, DWORD attributes, const HeldFileWait& wait) {
    return RetryWhileHeld(
        [&] {
            if (!::SetFileAttributesW(path.c_str(), attributes)) return Status::LastError(path);
            // The read-only attribute is the one the steps depend on (hidden and system may not be
            // kept at all by a file system without extended attributes).
            const DWORD now = ::GetFileAttributesW(path.c_str());
            if (now == INVALID_FILE_ATTRIBUTES) return Status::LastError(path);
            if ((now ^ attributes) & FILE_ATTRIBUTE_READONLY)
                return Status::Failed(path, ERROR_ACCESS_DENIED);
            return Status::Ok();
        },
        wait, false);
}

Status MoveFileOver(const std::wstring& from, const std::wstring& to, const HeldFileWait& wait,
                    bool deniedMeansHeld) {
    return RetryWhileHeld(
        [&] {
            if (!SystemDiskCalls().moveFile(from.c_str(), to.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return Status::LastError(to);
            // The source's name gone is the move done: the file that had it is the target now.
            if (!NothingAt(from)) return Status::Failed(to, ERROR_DELETE_PENDING);
            return Status::Ok();
        },
        wait, deniedMeansHeld);
}

}  // namespace velmora
