// Telling a file at its name from a link, and moving or deleting the very file that was checked.
#include "installer/name_check.h"

#include <cstring>
#include <vector>

#include "base/owners.h"
#include "base/path.h"

namespace velmora {

std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

Status FinalFolderPath(const std::wstring& folder, std::wstring& finalPath) {
    // "Q:" alone would be the drive's current folder; the folder at a drive's root is "Q:\".
    const std::wstring opened = IsBareDrive(folder) ? folder + L"\\" : folder;
    const UniqueFile handle(::CreateFileW(opened.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return Status::LastError(folder);
    finalPath = FinalPathOf(handle.Get());
    return finalPath.empty() ? Status::LastError(folder) : Status::Ok();
}

NameIs WhatIsAtName(HANDLE opened, const std::wstring& expectedFinalPath) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(opened, &info)) return NameIs::Link;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameIs::Link;
    // Wine opens what a Unix symbolic link leads to, so a link to a folder is a link.
    if (!SamePath(FinalPathOf(opened), expectedFinalPath)) return NameIs::Link;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? NameIs::Folder : NameIs::TheFile;
}

Status RenameOpenedFile(HANDLE opened, const std::wstring& newPath) {
    const size_t nameBytes = newPath.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, newPath.data(), nameBytes);
    if (!::SetFileInformationByHandle(opened, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
        return Status::LastError(newPath);
    return Status::Ok();
}

Status DeleteOpenedFile(HANDLE opened, const std::wstring& path) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(opened, FileDispositionInfo, &disposition, sizeof disposition))
        return Status::LastError(path);
    return Status::Ok();
}

}  // namespace velmora
