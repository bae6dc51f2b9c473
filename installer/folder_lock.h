// Keeps two copies of the installer from running their procedures in one game folder at once,
// whatever spelling of the folder each was started from.
#pragma once

#include <string>

#include "base/owners.h"
#include "base/win_error.h"

namespace velmora {

// The lock is a file in the game folder itself, held open without sharing and deleted when its
// handle closes (so a killed copy leaves none held): every spelling of the folder (letter case,
// an 8.3 short name, a mapped or substituted drive, a link, a "\\?\" path) reaches the one file,
// in any log-on session. Only a user who may write the game folder can make that file first, and
// such a user could change the game's files anyway: there is no name in a namespace that anyone
// could take before the program. The name is not of the temporary files' pattern, so no run's
// sweep of its leftovers removes another copy's lock.
inline constexpr wchar_t kFolderLockFile[] = L"~velmora.lock";

// Holds the folder's lock file for as long as it lives.
class FolderLock {
   public:
    // Ok: this copy now holds the folder. Busy: another copy holds it, or a lock file stands
    // there that this copy may not take. Denied (the lock file's path): the folder takes no new
    // file from this user (a game under Program Files), so nothing can be changed there and there
    // is nothing to hold; the check before changing says why. Any other failure: the lock could
    // not be had (the folder or the lock file, and why). Never waits: a lock another copy holds
    // is Busy at once.
    Status Acquire(const std::wstring& folder);
    // Gives the folder up (nothing happens when it is not held): the lock file goes.
    void Release() { file_.Reset(); }

   private:
    UniqueFile file_;
};

}  // namespace velmora
