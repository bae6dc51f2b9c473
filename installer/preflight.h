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

// The checks in order: path lengths (temporary files beside each target included; the game
// folder's before the desktop's), folders, files, disk room. Ok, or the first problem found, with
// the file or folder it was met at and what it met (the cause): Denied (the folder takes no new
// file from this user, or the file's permissions refuse writing: it may belong to another user),
// ReadOnly (the file to replace has the read-only attribute), NotAFile (a folder stands where a
// file must be written), NotAFolder (a file stands where a folder must be, or be created), Held
// (another program has the file open; the failure names it when Windows can), PathTooLong (the
// path passes kLongestUsablePath: its length is the path's size), NoRoom (the disk has not the
// plan's bytesNeeded: roomLeft says what it has), Link (a name the run would enter, delete or
// change the attributes of leads elsewhere), HardLinked (a read-only file the run would clear has
// other names: the change would reach them), NotFound (the folder a shortcut is to be saved in is
// not there), Windows (a folder or file fails the check for another reason). With `wait` a file
// that another program holds is tried again (RetryWhileHeld) before it counts as held.
Status CheckChangePlan(const ChangePlan& plan, const HeldFileWait& wait = {});

// Where in the plan the check met a problem, told by its path: one of the files, the game folder
// itself (the first folder, taken as the user named it), the desktop where the shortcuts go, or
// another folder (g00, which lies in a folder the user may write, or one on a folder's way).
enum class PlanPart { File, GameFolder, Desktop, InnerFolder };
PlanPart PartOf(const WinFailure& problem, const ChangePlan& plan);

// Whether a restart with administrator rights may be offered for the problem: only when the game
// folder itself refuses the user a new file (a game under Program Files), so that a copy with
// those rights never works in a folder the user could change. A file or a folder in a folder the
// user may write is named with how to change its rights instead. Never under Wine, where a copy
// with those rights meets the same Unix rights as the first.
bool MayRestartElevated(const Status& problem, const ChangePlan& plan,
                        const HostSystem& system = RunningSystem());

// The longest of the paths the plan writes, deletes or creates in the game folder, counting the
// temporary file written beside each file and in each folder; "" for an empty plan.
std::wstring LongestPlannedPath(const ChangePlan& plan);

// The same for the plan's shortcuts and the temporary file beside each; "" when there are none.
std::wstring LongestShortcutPath(const ChangePlan& plan);

}  // namespace velmora
