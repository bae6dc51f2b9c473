// Keeps Wine's desktop up for a whole pass of the tests: one hidden window and a message loop,
// until the Wine session ends. Wine 10 ends its desktop once no program uses it; the many test
// programs that CTest starts at once would then each start a desktop of their own, and those
// that took the one that lost the race die at their first window (X BadWindow).
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"velmora desktop keeper", WS_POPUP, 0, 0, 1,
                                    1, nullptr, nullptr, nullptr, nullptr);
    if (!window) return 1;
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
    return 0;
}
