// The check made before a procedure changes anything: every file it will write, replace or
// delete can be changed now, and the disk has room. A failed check leaves the folder as it was.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "installer/held_file.h"
#include "installer/host_system.h"

namespace velmora {

// The longest path the game's engine and the shell's shortcuts can use.
inline constexpr size_t kLongestUsablePath = 259;

struct ChangePlan {
    std::vector<std::wstring> folders;   // must accept a new file (created when missing: then the parent)
    std::vector<std::wstring> replaced;  // replaced whole: must not be read-only, a folder or in use
    std::vector<std::wstring> pictures;  // replaced whatever their attributes: must not be a folder or in use
    std::vector<std::wstring> deleted;   // deleted even when read-only: absent, or not a folder or in use
    // Saved on the desktop once the procedure is done, by way of a temporary file beside each:
    // their length and their folder (there, and taking a new file) are checked; a shortcut that
    // cannot be saved for another reason stops nothing.
    std::vector<std::wstring> shortcuts;
    uint64_t bytesNeeded = 0;  // room the writes need on the folders' disk, temporary copies included
};

enum class Obstacle {
    None,
    FolderDenied,  // the user may not create files in the game folder (a game under Program Files)
    // The game folder takes the user's files, but a folder in it (g00) refuses them: it may
    // belong to another user. Its rights are to be changed, never worked round as an administrator.
    InnerFolderDenied,
    FolderFailed,  // the folder does not accept a new file for another reason
    DiskFull,
    ReadOnly,               // the file has the read-only attribute
    AccessDenied,           // the file's permissions refuse writing (it may belong to another user)
    NotAFile,               // a folder stands where a file must be written
    NotAFolder,             // a file stands where a folder must be (or be created)
    InUse,                  // another program holds the file open
    PathTooLong,            // a path the run uses passes kLongestUsablePath characters
    ShortcutPathTooLong,    // so does the shortcut on the desktop, or its temporary file
    ShortcutFolderMissing,  // the folder the shortcut is to be saved in is not there
    ShortcutFolderDenied,   // that folder takes no new file (a read-only desktop)
    LockFailed,  // the folder could not be taken from other copies of the program (not: one holds it)
    Link,        // a name the run would enter, delete or change the attributes of leads elsewhere
    HardLinked,  // a read-only file the run would clear has other names: the change would reach them
};

struct PreflightResult {
    Obstacle obstacle = Obstacle::None;
    std::wstring path;
    DWORD code = 0;
    std::wstring holder;  // the program holding the file, when Windows can name it
    uint64_t needed = 0;  // DiskFull: bytes; PathTooLong: the path's length in characters
    uint64_t available = 0;
    bool ok() const { return obstacle == Obstacle::None; }
};

// The checks in order: path lengths (temporary files beside each target included; the game
// folder's before the desktop's), folders, files, disk room; the first problem found is returned.
// With `wait` a file that another program holds is tried again (RetryWhileHeld) before it counts
// as in use.
PreflightResult CheckChangePlan(const ChangePlan& plan, const HeldFileWait& wait = {});

// Whether a restart with administrator rights may be offered for the problem: only when the game
// folder itself refuses the user a new file (a game under Program Files), so that a copy with
// those rights never works in a folder the user could change. A file or a folder in a folder the
// user may write is named with how to change its rights instead. Never under Wine, where a copy
// with those rights meets the same Unix rights as the first.
bool MayRestartElevated(const PreflightResult& problem, const HostSystem& system = RunningSystem());

// The longest of the paths the plan writes, deletes or creates in the game folder, counting the
// temporary file written beside each file and in each folder; "" for an empty plan.
std::wstring LongestPlannedPath(const ChangePlan& plan);

// The same for the plan's shortcuts and the temporary file beside each; "" when there are none.
std::wstring LongestShortcutPath(const ChangePlan& plan);

// The name of the program that has a file open, by the Restart Manager; "" when unknown.
std::wstring ProgramHoldingFile(const std::wstring& path);

}  // namespace velmora
