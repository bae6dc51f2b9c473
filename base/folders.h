// Folders on the disk: whether one is there, the nearest one that is, and making a whole path.
#pragma once

#include <string>

#include "base/win_error.h"

namespace velmora {

// True when the path names an existing folder (not a file).
bool IsDirectory(const std::wstring& path);

// The path itself when it is a folder, else the nearest folder above it that exists (by
// DirectoryOfPath, so "D:\missing" may end at "D:"); "" when none does.
std::wstring NearestExistingFolder(std::wstring folder);

// Creates a folder and each missing folder above it, from the shortest prefix to the longest;
// the root (RootLength) is never created. Folders made before a failure stay; the failure names
// the folder that could not be made.
Status CreateDirectories(std::wstring path);

}  // namespace velmora
