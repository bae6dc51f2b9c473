// The texts the user sees that are built from a file name, a count or a reason: messages and
// status lines of the install and uninstall. The fixed texts are in texts.h.
#pragma once

#include <string>

#include "installer/preflight.h"
#include "installer/texts.h"

namespace velmora::text {

// Why a check before the first change failed, and what to do; nothing was changed.
std::wstring PreflightMessage(const PreflightResult& problem);

// The question asked when the user may not change the game folder or one of its files.
std::wstring AdminQuestion(const PreflightResult& problem);

// A step that failed after files were changed: the file, the Windows reason, and the way back.
std::wstring InstallStoppedMessage(const std::wstring& path, DWORD code, bool gameFilesReplaced);
std::wstring UninstallStoppedMessage(const std::wstring& path, DWORD code);
std::wstring ShortcutFailedMessage(const std::wstring& path, DWORD code, const std::wstring& launcher);

// A file that was written and then vanished or changed, probably taken by security software.
std::wstring FileTakenMessage(const std::wstring& path, DWORD code, bool vanished);

// A file of the run that another program holds open at the check after writing.
std::wstring FileHeldMessage(const std::wstring& path, DWORD code, const std::wstring& holder);
// A file of the run that the check after writing cannot open for another reason than a hold or
// its absence (access denied, for one).
std::wstring FileUnreadableMessage(const std::wstring& path, DWORD code);
// Added to a stop's message when its file was still held by another program once the waits for
// it were used up; `holder` is the program, when Windows can name it.
std::wstring HeldTooLongNote(const std::wstring& holder);

// The embedded picture archive has a damaged entry: the program file itself is damaged.
std::wstring DamagedArchiveMessage(const std::wstring& entry, DWORD code);

// Status lines while a procedure runs.
std::wstring DeletingStatus(const std::wstring& fileName);
std::wstring WritingStatus(const std::wstring& fileName);
std::wstring UnpackingStatus(int done, int total);
// While a file another program holds is waited for.
std::wstring WaitingForFileStatus(const std::wstring& fileName);

}  // namespace velmora::text
