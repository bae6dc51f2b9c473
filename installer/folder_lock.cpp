// FolderLock: a named mutex per game folder, so two copies never change one folder together.
#include "installer/folder_lock.h"

#include <windows.h>

#include <algorithm>

namespace velmora {

namespace {

constexpr wchar_t kNamespace[] = L"Local\\velmora-patch:";
// Object names may hold MAX_PATH characters; longer folder paths keep this many of their end.
constexpr size_t kKeptTail = 200;

std::wstring HashText(std::wstring_view text) {
    uint32_t hash = 2166136261u;  // FNV-1a over the UTF-16 units
    for (wchar_t c : text) hash = (hash ^ static_cast<uint16_t>(c)) * 16777619u;
    std::wstring digits(8, L'0');
    for (int i = 7; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 15];
    return digits;
}

}  // namespace

std::wstring FolderLockName(std::wstring_view folder) {
    std::wstring path(folder);
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (!path.empty()) ::CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (path.size() + std::size(kNamespace) > MAX_PATH)
        path = HashText(path) + L"~" + path.substr(path.size() - kKeptTail);
    return kNamespace + path;
}

bool FolderLock::Acquire(std::wstring_view folder) {
    mutex_.Reset(::CreateMutexW(nullptr, FALSE, FolderLockName(folder).c_str()));
    const DWORD code = ::GetLastError();
    // A mutex that exists already, or one made by a copy with other rights that this one may
    // not open, belongs to another copy at work in the folder.
    if (mutex_ ? code == ERROR_ALREADY_EXISTS : code == ERROR_ACCESS_DENIED) {
        mutex_.Reset();
        return false;
    }
    return true;
}

}  // namespace velmora
