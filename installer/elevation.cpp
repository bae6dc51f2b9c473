// Restarting the installer with administrator rights, for a game folder the user may not change.
#include "installer/elevation.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "installer/run_directory.h"

namespace velmora {

bool ProcessIsElevated() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const UniqueHandle token(raw);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    return ::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size) &&
           elevation.TokenIsElevated != 0;
}

bool StartElevated(const std::wstring& arguments, UniqueHandle* process) {
    const std::wstring program = OwnProgramPath();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the new process exists when the call returns, so the caller may end at once.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return false;
    UniqueHandle started(info.hProcess);  // may be null when the shell gives none
    if (process) *process = std::move(started);
    return true;
}

}  // namespace velmora
