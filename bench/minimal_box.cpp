// The start-up floor: a Win32 program that shows one message box and ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Chinese text like the installer's notice, so both boxes load the same font.
    ::MessageBoxW(nullptr, L"本补丁仅供学习交流使用，请在游戏目录中运行。", L"说明",
                  MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
}
