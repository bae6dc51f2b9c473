// The run directory: the folder of the installer's own program file.
#include "installer/run_directory.h"

#include <windows.h>

namespace velmora {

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
