// The texts the user sees that are built from a file name, a count, a reason or the sentences of
// texts.h: the messages and status lines of the install and uninstall, and the command line's
// usage told why. The fixed texts are in texts.h.
#pragma once

#include <string>
#include <vector>

#include "base/win_error.h"
#include "installer/change_journal.h"
#include "installer/game_files.h"
#include "installer/held_file.h"
#include "installer/host_system.h"
#include "installer/preflight.h"
#include "installer/procedure_description.h"
#include "installer/texts.h"

namespace velmora::text {

// The Windows reason a box gives after "原因：": the system's text for the code, in the language
// of the user's Windows, or "错误 N" when the system has none.
std::wstring WindowsReason(DWORD code);

// Why the check before the first change of `plan` failed (CheckChangePlan: the cause, and where
// in the plan, PartOf), and what to do; nothing was changed. A copy that already has
// administrator rights is not told to get them. Under Wine a refused file or folder is told what
// changes its rights there (the Linux file manager, chmod with its Unix path).
std::wstring PreflightMessage(const Status& problem, const ChangePlan& plan, bool elevated = false,
                              const HostSystem& system = RunningSystem());

// The folder could not be taken from other copies of the program for a reason other than one of
// them holding it (FolderLock): this copy cannot make sure it is alone there; nothing was changed.
std::wstring FolderLockFailedMessage(const WinFailure& failure);

// Scene.pck cannot be looked for in the run directory: its path is too long for Windows.
std::wstring GameFolderPathTooLongMessage(const std::wstring& scenePath);

// The question asked when the user may not change the game folder (MayRestartElevated).
std::wstring AdminQuestion(const WinFailure& problem);

// What a procedure had changed when one of its steps failed, and what stopped it. The message
// reads the stop's kind from the failure's cause: at any step, Damaged (the picture archive's
// data; the path names the entry); in the check after writing, NotFound (a written file has
// vanished), Changed (it has other bytes), Held (another program holds it), else unreadable; in a
// delete, write or unpack, NotDone (Windows answered, the name stayed) or Held (with the wait).
struct StopReport {
    Procedure procedure = Procedure::Install;
    ProcedureStep::Kind step = ProcedureStep::Kind::Write;  // the step at work: delete, write, unpack, check
    WinFailure failure;  // the file (or entry), the Windows code, the cause, the wait and the holder
    ChangeJournal changes;
    GameFilesState gameFiles;  // as read from the folder after the stop
};

// The pictures the unpack wrote into g00, as one of the changes.
inline constexpr wchar_t kPicturesChange[] = L"g00 中的图片";

// A stop: what failed at which file and why (with the wait, when it waited for another program),
// exactly the changes the journal holds, which Scene.pck and Gameexe.dat the folder holds now,
// and the one way on that never costs a game file: fix the cause and press the same button again.
std::wstring StopMessage(const StopReport& stop);

std::wstring ShortcutFailedMessage(const WinFailure& failure, const std::wstring& launcher);

// After the success box: files the install wrote for its own use that could not be removed (the
// archive copy data.bin, the folder lock's file), by their paths, and why the first could not go.
std::wstring LeftBehindAfterInstallMessage(const std::vector<std::wstring>& paths, DWORD code);

// Says that the file was still held by another program once the waits for it were used up;
// `holder` is the program, when Windows can name it.
std::wstring HeldTooLongNote(const std::wstring& holder, int heldMs = kHeldFileWaitLimit);

// The embedded picture archive has an entry the program cannot unpack: the program file itself is
// damaged. Nothing was changed.
std::wstring DamagedArchiveMessage(const std::wstring& entry, DWORD code);

// A payload entry in the program file differs from what the build put in (its caption is
// kDamagedProgramCaption). Nothing was changed.
std::wstring DamagedProgramMessage();

// A second copy of the installer started a procedure in a folder where one is already at work.
std::wstring AnotherCopyAtWorkMessage();

// The command line was not understood: kCommandLineUsage's text, and when /desktop was followed
// by a folder that is not a full path, first why (with the same folder on Wine's drive Z: for a
// Linux one) in place of its first sentence.
std::wstring CommandLineUsageMessage(const std::wstring& desktopNotFullPath);

// Status lines while a procedure runs.
std::wstring DeletingStatus(const std::wstring& fileName);
std::wstring WritingStatus(const std::wstring& fileName);
std::wstring UnpackingStatus(int done, int total);
// During one of the procedure's fixed pauses.
std::wstring PauseStatus(int milliseconds);
// While a file another program holds is waited for.
std::wstring WaitingForFileStatus(const std::wstring& fileName);

}  // namespace velmora::text
