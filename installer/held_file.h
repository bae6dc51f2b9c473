// Waiting for a file that another program holds for a moment (real-time antivirus, the search
// indexer, cloud sync and backup tools open a new or changed file right after it was written),
// before its failure is reported.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/win_error.h"

namespace velmora {

// The most a procedure waits for one file, in milliseconds, summed over the waits between its
// tries. Scanners hold a file they were told of for tens of milliseconds up to a second or two
// (a large new program file the longest), and a file written and then moved is announced more
// than once, so a file may be taken again right after it was let go: five seconds covers two
// such holds end to end with room left, and is still short enough that a file a program keeps
// open (the running game) is named soon.
inline constexpr int kHeldFileWaitLimit = 5000;

// The limit the waits keep to: kHeldFileWaitLimit. A test of a file held past the wait lowers it
// (and puts it back), so that it takes milliseconds rather than the program's five seconds; the
// messages name the time actually waited, so they stay true either way.
int& HeldFileWaitLimit();

// The wait before the next try, after `waited` milliseconds of waits for the same file: 25 ms,
// doubling up to half a second each, and 0 once HeldFileWaitLimit() is used up.
int NextHeldFileWait(int waited);

// How a wait between tries is spent: on the window's thread it shows which file it waits for
// and keeps the window answering; on a worker it just sleeps.
using HeldFileWait = std::function<void(const std::wstring& path, int milliseconds)>;

// Whether a failure may be another program holding the file for a moment: one RetryWhileHeld
// waits through (below).
bool MayBeHeld(const WinFailure& failure, bool deniedMeansHeld);

// Runs `operation`; while its failure may be another program holding the file for a moment, waits
// as NextHeldFileWait says (through `wait`, told the path the failure names) and runs it again.
// Such a failure is a sharing or lock violation; a delete or move Windows answered while the name
// stayed (cause NotDone: another program has the file open with delete sharing, which leaves its
// name until that program lets go); or access denied, where the file was found writable before
// the change (`deniedMeansHeld`: Windows refuses a rename or a delete of a file open without
// FILE_SHARE_DELETE that way, and a file another program is deleting, as well). Returns the first
// success, the first failure that is no hold, or the last failure once the limit is used up (or
// at once, with an empty `wait`): that one carries the time waited and, but for NotDone, which
// keeps its own cause, the cause Held with the program holding the file when the system names
// it. This is the one place where a failure is judged a hold.
Status RetryWhileHeld(const std::function<Status()>& operation, const HeldFileWait& wait,
                      bool deniedMeansHeld);

}  // namespace velmora
