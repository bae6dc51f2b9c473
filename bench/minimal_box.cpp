// The start-up floor: a Win32 program that shows one message box and ends. Built with
// VELMORA_BOX_DLLS it first does what the installer's start-up asks of ole32 and shell32; with
// VELMORA_BOX_STAMPS it stamps its start-up as the installer's timed copy does.
#include <windows.h>
#ifdef VELMORA_BOX_DLLS
#include <ole2.h>
#include <shlobj.h>
#endif
#ifdef VELMORA_BOX_STAMPS
#include "bench/start_up_stamps.h"
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
#ifdef VELMORA_BOX_STAMPS
    velmora::bench::BeginStartUpStamps();
#endif
#ifdef VELMORA_BOX_DLLS
    ::OleInitialize(nullptr);
    // Never true: it only keeps shell32 among the imports, as the installer has it.
    if (::GetTickCount() == 1) {
        wchar_t desktop[MAX_PATH];
        ::SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    }
#endif
    // Chinese text like the installer's notice, so both boxes load the same font.
    ::MessageBoxW(nullptr, L"本补丁仅供学习交流使用，请在游戏目录中运行。", L"说明",
                  MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
}
