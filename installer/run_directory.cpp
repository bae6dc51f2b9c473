// The run directory: the folder of the installer's own program file.
#include "installer/run_directory.h"

#include <windows.h>

namespace velmora {

std::wstring DirectoryOfPath(std::wstring_view path) {
    // UTF-16 has no double-byte trail that could look like a backslash, so the last one is exact.
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring OwnProgramPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        // A full buffer means the path was cut: try again with twice the room.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring RunDirectory() { return DirectoryOfPath(OwnProgramPath()); }

}  // namespace velmora
