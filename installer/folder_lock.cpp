// FolderLock: a named mutex per game folder, named by the folder's identity on its volume, so
// two copies never change one folder together however each spelt its path.
#include "installer/folder_lock.h"

#include <windows.h>

#include "base/path.h"

namespace velmora {

namespace {

// Global: a mutex of Local would be seen only by copies in the same log-on session.
constexpr wchar_t kNamespace[] = L"Global\\velmora-patch:";

std::wstring Hex(uint64_t value, int digits) {
    std::wstring text(static_cast<size_t>(digits), L'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = L"0123456789abcdef"[value & 15];
    return text;
}

// FILE_ID_INFO and its class (18), which the headers declare only for Windows 8 and later; on
// Windows 7 the call refuses the class and the older query is used.
struct FileIdInformation {
    ULONGLONG volumeSerialNumber;
    BYTE fileId[16];
};
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

uint64_t LittleEndian64(const BYTE* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The path the handle really opened; the spelling given when the system cannot say.
std::wstring FinalPath(HANDLE handle, const std::wstring& given) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return given;
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// FNV-1a over the path with its letters folded to upper case (a mutex name holds no "\").
uint64_t PathHash(const std::wstring& path) {
    std::wstring folded = path;
    if (!folded.empty()) ::CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t c : folded) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

FolderIdentityResult IdentifyFolder(const std::wstring& folder) {
    // No access rights asked for: only the attributes are read, so a folder closed to this user
    // for reading or writing can still be told apart. BACKUP_SEMANTICS opens a folder at all.
    // "Q:" alone would be the drive's current folder; the game folder at a drive's root is "Q:\".
    const std::wstring opened = IsBareDrive(folder) ? folder + L"\\" : folder;
    const UniqueFile handle(::CreateFileW(opened.c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return {std::nullopt, {folder, ::GetLastError()}};
    const std::wstring finalPath = FinalPath(handle.Get(), folder);
    // The 128-bit ID where Windows has it (8 and later; the only unique one on ReFS), else the
    // 64-bit index of older systems.
    FileIdInformation wide{};
    if (::GetFileInformationByHandleEx(handle.Get(), kFileIdInfo, &wide, sizeof wide))
        return {FolderIdentity{wide.volumeSerialNumber, LittleEndian64(wide.fileId + 8),
                               LittleEndian64(wide.fileId), finalPath},
                {}};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.Get(), &info)) return {std::nullopt, {folder, ::GetLastError()}};
    return {
        FolderIdentity{info.dwVolumeSerialNumber, 0,
                       (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, finalPath},
        {}};
}

std::wstring FolderLockName(const FolderIdentity& id) {
    std::wstring name = kNamespace + Hex(id.volumeSerial, 16) + L"-" + Hex(id.idHigh, 16) + Hex(id.idLow, 16);
    if (id.volumeSerial == 0 || (id.idHigh == 0 && id.idLow == 0))
        name += L"-" + Hex(PathHash(id.finalPath), 16);
    return name;
}

FolderLock::State FolderLock::Acquire(const std::wstring& folder) {
    mutex_.Reset();
    failure_ = {};
    const FolderIdentityResult found = IdentifyFolder(folder);
    if (!found.identity) {
        failure_ = found.failure;
        return State::Failed;
    }
    const std::wstring name = FolderLockName(*found.identity);
    mutex_.Reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
    DWORD code = ::GetLastError();
    if (mutex_) {
        if (code != ERROR_ALREADY_EXISTS) return State::Held;
        mutex_.Reset();
        return State::Busy;
    }
    // Access denied is either a mutex made by a copy with other rights (an elevated one), which
    // this copy may not open, or a namespace closed to this process (a sandbox): only the first
    // is another copy. Opening it tells them apart; anything else is a failure, and a run that
    // cannot make sure it is alone in the folder does not go on.
    if (code == ERROR_ACCESS_DENIED) {
        const UniqueHandle existing(::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
        const DWORD openCode = ::GetLastError();
        if (existing || openCode == ERROR_ACCESS_DENIED) return State::Busy;
        code = openCode;
    }
    failure_ = {folder, code};
    return State::Failed;
}

}  // namespace velmora
