// Restarting the installer with administrator rights, for a game folder the user may not change.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "installer/run_directory.h"
#include "installer/user_interface.h"

namespace velmora {

bool UserInterface::RestartAsAdministrator() {
    const std::wstring program = OwnProgramPath();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

}  // namespace velmora
