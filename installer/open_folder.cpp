// OpenFolder: folders held for the run, and names judged against their final paths.
#include "installer/open_folder.h"

#include <vector>

#include "base/path.h"

namespace velmora {

namespace {

bool SameText(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// The final path of an open handle, "" when the file system gives none.
std::wstring FinalPathOf(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// Sharing for the names the procedures open: others may go on reading and writing them; the
// door itself decides what to change.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder is held without delete sharing: it cannot be renamed away while it is held.
constexpr DWORD kShareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Without following a reparse point (Windows opens the link itself; Wine follows a Unix symbolic
// link all the same, which only the final path shows), and folders too.
constexpr DWORD kNoFollow = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

}  // namespace

NameIs JudgeOpenedName(const OpenedName& opened, std::wstring_view folderFinalPath, std::wstring_view name) {
    if (opened.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameIs::Link;
    if (opened.finalPath.empty() || folderFinalPath.empty()) return NameIs::Own;
    const std::wstring own = JoinPath(folderFinalPath, name);
    return SameText(opened.finalPath, own) ? NameIs::Own : NameIs::Link;
}

// The attributes and the names apart: GetFileInformationByHandle also asks for the volume's
// serial number, which costs Wine half a millisecond a call.
Status DescribeHandle(HANDLE handle, const std::wstring& path, OpenedName& out) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return Status::LastError(path);
    out.attributes = basic.FileAttributes;
    out.links = standard.NumberOfLinks;
    out.finalPath = FinalPathOf(handle);
    return Status::Ok();
}

Result<OpenFolder> OpenFolder::Open(const std::wstring& path) {
    // Followed: the folder the user named may lie behind a link (a game moved with a junction, a
    // desktop in the cloud), and the names in it are judged against where it really is. A bare
    // drive ("D:") is its root here, not its current folder.
    const std::wstring opened = IsBareDrive(path) ? path + L"\\" : path;
    UniqueFile handle(::CreateFileW(opened.c_str(), kFolderAccess, kShareFolder, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return Status::LastError(path);
    OpenedName described;
    if (Status ok = DescribeHandle(handle.Get(), path, described); !ok) return ok;
    if (!(described.attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status::Failed(path, ERROR_DIRECTORY);
    OpenFolder folder;
    folder.handle_ = std::move(handle);
    folder.path_ = path;
    folder.finalPath_ = std::move(described.finalPath);
    return folder;
}

std::wstring OpenFolder::PathOf(std::wstring_view name) const { return JoinPath(path_, name); }

Status OpenFolder::CheckOwn(HANDLE file, std::wstring_view name, OpenedName* opened) const {
    const std::wstring path = PathOf(name);
    OpenedName described;
    if (Status ok = DescribeHandle(file, path, described); !ok) return ok;
    const NameIs is = JudgeOpenedName(described, finalPath_, name);
    if (opened) *opened = std::move(described);
    return is == NameIs::Own ? Status::Ok() : LinkRefused(path);
}

Status OpenFolder::OpenName(std::wstring_view name, DWORD access, UniqueFile& file,
                            OpenedName& opened) const {
    const std::wstring path = PathOf(name);
    UniqueFile handle(::CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                    nullptr, OPEN_EXISTING, kNoFollow, nullptr));
    if (!handle) return Status::LastError(path);
    if (Status own = CheckOwn(handle.Get(), name, &opened); !own) return own;
    file = std::move(handle);
    return Status::Ok();
}

Result<OpenFolder> OpenFolder::OpenChild(std::wstring_view name, bool create) const {
    const std::wstring path = PathOf(name);
    if (create && !::CreateDirectoryW(path.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return Status::LastError(path);
    UniqueFile handle(
        ::CreateFileW(path.c_str(), kFolderAccess, kShareFolder, nullptr, OPEN_EXISTING, kNoFollow, nullptr));
    if (!handle) return Status::LastError(path);
    OpenedName opened;
    if (Status own = CheckOwn(handle.Get(), name, &opened); !own) return own;
    if (!(opened.attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status::Failed(path, ERROR_DIRECTORY);
    OpenFolder child;
    child.handle_ = std::move(handle);
    child.path_ = path;
    child.finalPath_ = std::move(opened.finalPath);
    return child;
}

}  // namespace velmora
