// RemoveFile and MoveOpenFileOver: each change made through a checked handle, tried while held,
// then confirmed on the disk.
#include "installer/disk_door.h"

#include <vector>

#include "base/path.h"

namespace velmora {

namespace {

BOOL SystemDeleteOnClose(HANDLE file, const std::wstring&) {
    FILE_DISPOSITION_INFO info{TRUE};
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info);
}

BOOL DeleteOnClose(HANDLE file, const std::wstring& path) {
    const auto call = SystemDiskCalls().deleteOnClose;
    return call ? call(file, path) : SystemDeleteOnClose(file, path);
}

// The attributes a move clears on the file it replaces: Windows refuses to rename over a
// read-only file, and hidden and system would be kept by nothing else.
constexpr DWORD kProtection = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Opens a name for changing. Windows needs the right to write attributes to clear a read-only
// one; Wine refuses that right on a read-only file, yet lets its attributes be set through a
// handle without it.
Status OpenForChange(const OpenFolder& folder, std::wstring_view name, DWORD access, UniqueFile& file,
                     OpenedName& opened) {
    const Status first = folder.OpenName(name, access | FILE_WRITE_ATTRIBUTES, file, opened);
    if (first || first.failure().code != ERROR_ACCESS_DENIED) return first;
    return folder.OpenName(name, access, file, opened);
}

// ntdll's rename of an open file to a name relative to a folder handle: kernel32's
// SetFileInformationByHandle under Wine takes the name for a path of the current folder.
struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;  // in bytes
    WCHAR fileName[1];
};
constexpr ULONG kFileRenameInformation = 10;
struct IoStatus {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};
using SetInformationFile = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, ULONG);
using NtStatusToDosError = ULONG(NTAPI*)(LONG);

DWORD RenameInFolder(HANDLE file, HANDLE folder, std::wstring_view name, bool replace = true) {
    static const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    static const auto setInformation =
        reinterpret_cast<SetInformationFile>(::GetProcAddress(ntdll, "NtSetInformationFile"));
    static const auto toDosError =
        reinterpret_cast<NtStatusToDosError>(::GetProcAddress(ntdll, "RtlNtStatusToDosError"));
    if (!setInformation || !toDosError) return ERROR_PROC_NOT_FOUND;
    const ULONG nameBytes = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + nameBytes);
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->replaceIfExists = replace;
    info->rootDirectory = folder;
    info->fileNameLength = nameBytes;
    std::copy(name.begin(), name.end(), info->fileName);
    IoStatus io{};
    const LONG status =
        setInformation(file, &io, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    return status >= 0 ? ERROR_SUCCESS : toDosError(status);
}

// One try of the delete: ERROR_SUCCESS once the name is gone, ERROR_FILE_NOT_FOUND when it was
// not there.
Status DeleteOnce(const OpenFolder& folder, std::wstring_view name) {
    const std::wstring path = folder.PathOf(name);
    UniqueFile file;
    OpenedName opened;
    if (Status open = OpenForChange(folder, name, DELETE, file, opened); !open) return open;
    if (opened.attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::Failed(path, ERROR_ACCESS_DENIED);
    if (!DeleteOnClose(file.Get(), path)) {
        const DWORD code = ::GetLastError();
        // Only the attribute is dealt with here: a file closed by its permissions or held stays.
        const bool readOnly = opened.attributes & FILE_ATTRIBUTE_READONLY;
        if (code != ERROR_ACCESS_DENIED || !readOnly || (opened.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return Status::Failed(path, code);
        if (opened.links > 1) return HardLinkRefused(path);
        if (!SetAttributesOf(file.Get(), path, opened.attributes & ~FILE_ATTRIBUTE_READONLY))
            return Status::Failed(path, code);
        if (!DeleteOnClose(file.Get(), path)) {
            const DWORD again = ::GetLastError();
            (void)SetAttributesOf(file.Get(), path, opened.attributes);
            return Status::Failed(path, again);
        }
    }
    file.Reset();
    // Answered, but is the name gone? It stays while another program holds the file with delete
    // sharing, and under Wine in a folder that no longer lets names be removed.
    return NothingAt(path) ? Status::Ok() : Status::Failed(path, ERROR_DELETE_PENDING, Cause::NotDone);
}

}  // namespace

Status DeleteOpenFile(HANDLE file, const std::wstring& path) {
    return DeleteOnClose(file, path) ? Status::Ok() : Status::LastError(path);
}

Status RenameOpenFile(HANDLE file, const OpenFolder& folder, std::wstring_view name, bool replace) {
    const DWORD code = RenameInFolder(file, folder.Handle(), name, replace);
    return code == ERROR_SUCCESS ? Status::Ok() : Status::Failed(folder.PathOf(name), code);
}

DiskCalls& SystemDiskCalls() {
    static DiskCalls calls;
    return calls;
}

bool NothingAt(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && IsNotFound(::GetLastError());
}

Result<bool> RemoveFile(const OpenFolder& folder, std::wstring_view name, const HeldFileWait& wait) {
    bool found = false;
    const Status removed = RetryWhileHeld(
        [&] {
            const Status once = DeleteOnce(folder, name);
            if (once) {
                found = true;
                return once;
            }
            if (IsNotFound(once.failure().code)) return Status::Ok();
            return once;
        },
        wait, true);
    if (!removed) return removed;
    return found;
}

Status SetAttributesOf(HANDLE file, const std::wstring& path, DWORD attributes) {
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info))
        return Status::LastError(path);
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info))
        return Status::LastError(path);
    // The read-only attribute is the one the steps depend on (hidden and system may not be kept
    // at all by a file system without extended attributes).
    if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info))
        return Status::LastError(path);
    if ((info.FileAttributes ^ attributes) & FILE_ATTRIBUTE_READONLY)
        return Status::Failed(path, ERROR_ACCESS_DENIED);
    return Status::Ok();
}

Status MoveOpenFileOver(HANDLE file, const OpenFolder& folder, std::wstring_view target, OldTarget old,
                        const HeldFileWait& wait, bool deniedMeansHeld) {
    const std::wstring path = folder.PathOf(target);
    return RetryWhileHeld(
        [&] {
            // An old file of that name that is read-only, hidden or system must not stop the rename:
            // its attributes are cleared only now, through a handle checked to be the folder's own
            // single-named file, and put back when the rename fails. A link there is replaced as a
            // name; what it leads to is not touched.
            DWORD protectedAttributes = 0;
            if (old == OldTarget::ProtectionCleared) {
                UniqueFile oldFile;
                OpenedName oldState;
                const Status open = OpenForChange(folder, target, 0, oldFile, oldState);
                if (!open && !IsNotFound(open.failure().code) && open.cause() != Cause::Link) return open;
                const bool isPlainFile = open && !(oldState.attributes &
                                                   (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
                if (isPlainFile && (oldState.attributes & kProtection)) {
                    if (oldState.links > 1) return HardLinkRefused(path);
                    if (Status clear =
                            SetAttributesOf(oldFile.Get(), path, oldState.attributes & ~kProtection);
                        !clear)
                        return clear;
                    protectedAttributes = oldState.attributes;
                }
                // Closed before the rename: Windows refuses to replace a file that is open.
            }
            if (const DWORD code = RenameInFolder(file, folder.Handle(), target); code != ERROR_SUCCESS) {
                UniqueFile oldFile;
                OpenedName oldState;
                if (protectedAttributes && OpenForChange(folder, target, 0, oldFile, oldState))
                    (void)SetAttributesOf(oldFile.Get(), path, protectedAttributes);
                return Status::Failed(path, code);
            }
            // The file's final path is the target's: the move is done.
            if (!folder.CheckOwn(file, target))
                return Status::Failed(path, ERROR_DELETE_PENDING, Cause::NotDone);
            return Status::Ok();
        },
        wait, deniedMeansHeld);
}

}  // namespace velmora
