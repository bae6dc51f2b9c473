// The one door through which the procedures change the disk: every delete, move and attribute
// change of a file in the game folder, in g00 or on the desktop goes through these operations.
// Each works on a name inside a folder held open for the run (OpenFolder) and through a handle
// to that name that was checked to be the folder's own entry: a link never leads a change out of
// the folder. Each waits for a file another program holds for a moment (RetryWhileHeld),
// confirms its effect on the disk afterwards (a delete is done when the name is gone, a move when
// the file's final path is the target's), and returns the failure as a value that carries its
// wait.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/win_error.h"
#include "installer/held_file.h"
#include "installer/open_folder.h"

namespace velmora {

// The calls the door makes to the system. A test replaces them to play a system that answers
// success and leaves the file (Wine's delete in a folder made read-only part way does).
struct DiskCalls {
    // Marks the open file `file` (at `path`) for deletion once it is closed.
    BOOL (*deleteOnClose)(HANDLE file, const std::wstring& path) = nullptr;  // null: the system's own
};
DiskCalls& SystemDiskCalls();

// Removes `name` from the folder whatever its attributes: when its read-only attribute is what
// refuses the delete, the attribute is cleared (only on a file with this one name; a read-only
// file with hard links is refused, cause HardLinked), and put back should the delete still fail. A
// link that is the folder's own entry (a junction or symbolic link on Windows) is removed as a
// link, what it leads to untouched; a name that leads elsewhere (Wine's Unix symbolic link) is
// refused (cause Link). The value says whether a file stood there: a file that is not there counts
// as removed, with false. A delete that answers success while the name stays is retried like a
// held file, then reported (cause NotDone). A folder at the name is ERROR_ACCESS_DENIED.
Result<bool> RemoveFile(const OpenFolder& folder, std::wstring_view name, const HeldFileWait& wait);

// How a move treats the file it replaces.
enum class OldTarget {
    KeptAsIs,           // the caller refused a protected one beforehand
    ProtectionCleared,  // read-only, hidden and system are cleared first (and put back on failure)
};

// Moves the open, flushed file `file` over `target` in the folder (replacing a file or link of
// that name; the file stays open). A target held by another program, or access denied
// (`deniedMeansHeld`, for a target found writable before the change), is tried again. Every
// failure names the target.
Status MoveOpenFileOver(HANDLE file, const OpenFolder& folder, std::wstring_view target, OldTarget old,
                        const HeldFileWait& wait, bool deniedMeansHeld = true);

// Marks an open file (opened with DELETE) for deletion once its last handle closes; `path` names
// it in the failure.
Status DeleteOpenFile(HANDLE file, const std::wstring& path);

// Gives an open file (opened with DELETE) the name `name` in the folder, replacing a file of that
// name only when `replace`: the file that was checked is the one moved, not whatever a name
// leads to by then.
Status RenameOpenFile(HANDLE file, const OpenFolder& folder, std::wstring_view name, bool replace);

// Sets the attributes of an open file (through its handle), confirmed by reading them back.
Status SetAttributesOf(HANDLE file, const std::wstring& path, DWORD attributes);

// Whether nothing stands at the path now: not a file, not a folder.
bool NothingAt(const std::wstring& path);

}  // namespace velmora
