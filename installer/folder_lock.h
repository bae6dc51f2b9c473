// Keeps two copies of the installer from running their procedures in one game folder at once.
#pragma once

#include <string>
#include <string_view>

#include "base/owners.h"

namespace velmora {

// The name of the folder's mutex: the full path lower-cased (so "D:\Games" and "d:\games" meet),
// with the backslashes a name cannot hold replaced by "/", in the session's namespace. A path
// too long for an object name keeps its last part and a hash of the whole.
std::wstring FolderLockName(std::wstring_view folder);

// Holds the folder's named mutex for as long as it lives.
class FolderLock {
   public:
    // True when this copy now holds the folder; false when another copy holds it.
    bool Acquire(std::wstring_view folder);

   private:
    UniqueHandle mutex_;
};

}  // namespace velmora
