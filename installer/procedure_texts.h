// The texts the user sees that are built from a file name, a count or a reason: messages and
// status lines of the install and uninstall. The fixed texts are in texts.h.
#pragma once

#include <string>
#include <vector>

#include "installer/preflight.h"
#include "installer/texts.h"

namespace velmora::text {

// The Windows reason a box gives after "原因：": the system's text for the code, in the language
// of the user's Windows, or "错误 N" when the system has none.
std::wstring WindowsReason(DWORD code);

// Why a check before the first change failed, and what to do; nothing was changed. A copy that
// already has administrator rights is not told to get them.
std::wstring PreflightMessage(const PreflightResult& problem, bool elevated = false);

// Scene.pck cannot be looked for in the run directory: its path is too long for Windows.
std::wstring GameFolderPathTooLongMessage(const std::wstring& scenePath);

// The question asked when the user may not change the game folder or one of its files.
std::wstring AdminQuestion(const PreflightResult& problem);

// What a procedure had changed when one of its steps failed.
struct StopReport {
    enum class Step { Delete, Write, Unpack };
    Step step = Step::Write;
    std::wstring path;
    DWORD code = 0;
    std::vector<std::wstring> deleted;  // the files it removed, as the user knows them
    std::vector<std::wstring> written;  // the files it replaced or added
    bool gameFilesReplaced = false;  // a file the uninstall gives back (Scene.pck, Gameexe.dat) was replaced
};

// The pictures the unpack wrote into g00, as one of the changes.
inline constexpr wchar_t kPicturesChange[] = L"g00 中的图片";

// A step that failed: what it was doing to which file, the Windows reason, what had been
// changed by then, and the way on (the uninstall only when it gives something back).
std::wstring InstallStoppedMessage(const StopReport& stop);
std::wstring UninstallStoppedMessage(const StopReport& stop);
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
