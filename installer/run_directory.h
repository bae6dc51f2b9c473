// The folder the installer's own program file lies in, and game-folder paths built from it.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Everything before the last backslash of a full path: "D:\Games\Velmora\patch.exe" gives
// "D:\Games\Velmora", "D:\patch.exe" gives "D:". A path without a backslash gives "".
std::wstring DirectoryOfPath(std::wstring_view path);

// The full path of the running program, however long (the buffer grows until it fits).
std::wstring OwnProgramPath();

// The folder of the running program, without a trailing backslash.
std::wstring RunDirectory();

// A game-folder path: the run directory followed by a relative name that begins with a backslash.
inline std::wstring GamePath(std::wstring_view runDirectory, std::wstring_view relativeName) {
    std::wstring path(runDirectory);
    path += relativeName;
    return path;
}

}  // namespace velmora
