// The stamps of a start-up: the performance counter into shared memory, a CBT hook for the windows.
#include "bench/start_up_stamps.h"

#include "app/control_ids.h"

namespace velmora::bench {

namespace {

StartUpStamps* g_stamps = nullptr;
int g_buttonsSeen = 0;

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[64] = {};
    return ::GetClassNameW(window, found, 64) && ::lstrcmpiW(found, name) == 0;
}

// Made by the main window: the box's own buttons and text come later, inside the box.
bool InMainWindow(LPARAM createParams) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(createParams);
    return create && create->lpcs && create->lpcs->hwndParent &&
           HasClass(create->lpcs->hwndParent, VELMORA_WINDOW_CLASS);
}

LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        if (HasClass(window, VELMORA_WINDOW_CLASS)) {
            Stamp(kWindowClassRegistered);
        } else if (HasClass(window, L"Button") && InMainWindow(lParam)) {
            ++g_buttonsSeen;
            if (g_buttonsSeen == 1) Stamp(kWindowFrameMade);
            if (g_buttonsSeen == 2) Stamp(kFirstButtonMade);
        } else if (HasClass(window, L"Static") && InMainWindow(lParam)) {
            Stamp(kButtonsMade);
        } else if (HasClass(window, L"#32770")) {
            Stamp(kBoxCreated);
        }
    } else if (code == HCBT_ACTIVATE && HasClass(window, L"#32770")) {
        Stamp(kBoxLaidOut);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void BeginStartUpStamps() {
    LARGE_INTEGER entered;
    ::QueryPerformanceCounter(&entered);
    // Both stay open until the process ends: the benchmark reads the stamps once the box is up.
    HANDLE shared = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, kStartUpStampsName);
    if (shared)
        g_stamps =
            static_cast<StartUpStamps*>(::MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, sizeof(StartUpStamps)));
    if (g_stamps) g_stamps->endTicks[kWinMainEntered] = entered.QuadPart;
    ::SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, ::GetCurrentThreadId());
}

void Stamp(StartUpPart part) {
    if (!g_stamps || g_stamps->endTicks[part] != 0) return;
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    g_stamps->endTicks[part] = now.QuadPart;
}

}  // namespace velmora::bench
