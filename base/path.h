// Windows paths as text: joining, the bare name, the folder part and the length of the root.
// Nothing here asks the file system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The folder and a name with one backslash between them, whether or not the folder ends in one
// or the name begins with one ("D:\Games\Velmora" and "\g00" or "g00" give
// "D:\Games\Velmora\g00"); an empty folder gives the name alone.
std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

// The path with a backslash at its end, added only when it has none; "" stays "".
std::wstring WithTrailingBackslash(std::wstring_view path);

// What follows the last backslash: "Velmora.lnk" of "C:\Desktop\Velmora.lnk"; the whole text
// when it has none, "" when it ends in one.
std::wstring_view BareName(std::wstring_view path);

// Everything before the last backslash: "D:\Games\Velmora\patch.exe" gives "D:\Games\Velmora",
// "D:\patch.exe" gives "D:". A path without a backslash gives "". UTF-16 has no double-byte
// trail that could look like a backslash, so the last one is exact.
std::wstring DirectoryOfPath(std::wstring_view path);

// The part up to and including the last separator ("\", "/" or the ":" of a drive): "C:\a\" of
// "C:\a\b.txt", "C:" of "C:b.txt", "" for a bare name.
std::wstring FolderPrefix(std::wstring_view path);

// Length of the part of a path that names no folder of its own and is never created: "C:\",
// "C:", "\", "\\server\share\", "\\?\C:\" or "\\?\UNC\server\share\" (the whole path when it is
// no more than such a root, with or without its last backslash); 0 for a relative path.
size_t RootLength(std::wstring_view path);

// A drive letter and colon alone ("D:"): the current folder on that drive, not its root.
bool IsBareDrive(std::wstring_view path);

}  // namespace velmora
