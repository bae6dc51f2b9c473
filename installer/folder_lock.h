// Keeps two copies of the installer from running their procedures in one game folder at once,
// whatever spelling of the folder each was started from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/owners.h"
#include "base/win_error.h"

namespace velmora {

// What the file system says the folder is: its volume's serial number and its file ID there.
// Every spelling of one folder (letter case, an 8.3 short name, a mapped or substituted drive,
// a link, a "\\?\" path) opens the same folder and so gives the same identity.
struct FolderIdentity {
    uint64_t volumeSerial = 0;
    uint64_t idHigh = 0;  // the upper half of a 128-bit file ID (ReFS); 0 on NTFS and FAT
    uint64_t idLow = 0;
    // The folder's final path, as the file system resolves the opened handle. Named in the lock
    // only where the serial is 0 or there is no file ID (Wine gives serial 0 for a disk whose
    // device the user cannot read, and two fresh disks have the same first file numbers).
    std::wstring finalPath;
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of an existing folder, or the failure (path and Windows code) of asking for it.
struct FolderIdentityResult {
    std::optional<FolderIdentity> identity;
    WinFailure failure;
};
FolderIdentityResult IdentifyFolder(const std::wstring& folder);

// The name of the folder's mutex: its identity in hexadecimal, in the machine-wide namespace,
// so copies in other log-on sessions (another user, a remote desktop) meet it too. Where the
// identity is not unique by itself (serial 0, or no file ID) a hash of the final path, letter
// case folded, is added, so two folders never share a name.
std::wstring FolderLockName(const FolderIdentity& identity);

// Holds the folder's named mutex for as long as it lives.
class FolderLock {
   public:
    enum class State {
        Held,    // this copy now holds the folder
        Busy,    // another copy holds it
        Failed,  // the lock could not be had for another reason (failure() says why)
    };
    State Acquire(const std::wstring& folder);
    // Gives the folder up (nothing happens when it is not held).
    void Release() { mutex_.Reset(); }
    // Failed: the folder or mutex and the Windows code.
    const WinFailure& failure() const { return failure_; }

   private:
    UniqueHandle mutex_;
    WinFailure failure_;
};

}  // namespace velmora
