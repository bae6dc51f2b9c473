// RunningSystem: Windows or Wine, told by Wine's own exports.
#include "installer/host_system.h"

#include <windows.h>

#include <cstring>

namespace velmora {

namespace {

// Looked up by name: Windows has neither export, and a program that linked them would not start.
FARPROC WineExport(const wchar_t* module, const char* name) {
    const HMODULE loaded = ::GetModuleHandleW(module);
    return loaded ? ::GetProcAddress(loaded, name) : nullptr;
}

// Wine gives the name in the Unix file names' encoding (UTF-8 on every system it runs on today)
// from the process heap.
std::wstring WineUnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(WineExport(L"kernel32.dll", "wine_get_unix_file_name"));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return {};
    const int length = static_cast<int>(std::strlen(name));
    std::wstring wide(
        static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, length, nullptr, 0)),
        L'\0');
    if (!wide.empty())
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, length, wide.data(),
                              static_cast<int>(wide.size()));
    ::HeapFree(::GetProcessHeap(), 0, name);
    return wide;
}

HostSystem Detected() {
    if (!WineExport(L"ntdll.dll", "wine_get_version")) return {};
    return {.wine = true, .unixPath = WineUnixPath};
}

}  // namespace

HostSystem& RunningSystem() {
    static HostSystem system = Detected();
    return system;
}

}  // namespace velmora
