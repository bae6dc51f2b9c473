// The one door through which the procedures change the disk: every delete, move and attribute
// change of a file in the game folder, in g00 or on the desktop goes through these operations.
// Each waits for a file another program holds for a moment (RetryWhileHeld), confirms its effect
// on the disk afterwards (a delete is done when the name is gone, a move when the source's name
// is gone), and returns the failure as a value that carries its wait.
#pragma once

#include <windows.h>

#include <string>

#include "base/win_error.h"
#include "installer/held_file.h"

namespace velmora {

// The calls the door makes to the system. A test replaces them to play a system that answers
// success and leaves the file (Wine's DeleteFileW in a folder made read-only part way does).
struct DiskCalls {
    BOOL(WINAPI* deleteFile)(LPCWSTR path) = ::DeleteFileW;
    BOOL(WINAPI* moveFile)(LPCWSTR from, LPCWSTR to, DWORD flags) = ::MoveFileExW;
};
DiskCalls& SystemDiskCalls();

// Removes the file whatever its attributes: when its read-only attribute is what refuses the
// delete, the attribute is cleared, and put back should the delete still fail. A file that is
// not there counts as removed (`existed` then says false). A delete that answers success while
// the name stays is retried like a held file (ERROR_DELETE_PENDING), then reported.
Status RemoveFile(const std::wstring& path, const HeldFileWait& wait, bool* existed = nullptr);

// Moves `from` over `to` (replacing it, written through to the disk). A target held by another
// program, or access denied (`deniedMeansHeld`, for a target found writable before the change),
// is tried again. Every failure names `to`.
Status MoveFileOver(const std::wstring& from, const std::wstring& to, const HeldFileWait& wait,
                    bool deniedMeansHeld = true);

// Sets the file's attributes, waiting for a hold like the others; done when the file reads back
// with the read-only attribute as asked.
Status SetAttributes(const std::wstring& path, DWORD attributes, const HeldFileWait& wait = {});

// A failure that says nothing is at the path (the file or a folder on its way is missing).
bool IsNotFound(DWORD code);

// Whether nothing stands at the path now: not a file, not a folder.
bool NothingAt(const std::wstring& path);

}  // namespace velmora
