// ShutdownBlocker: a hidden top-level window that refuses WM_QUERYENDSESSION while it exists.
#include "app/shutdown_blocker.h"

#include <string>

namespace velmora {

namespace {

constexpr wchar_t kClassName[] = L"VelmoraPatchShutdownBlocker";

// The window lives only while a procedure runs, so every query in its lifetime is refused.
// The messages arrive while the procedure pumps them (its pauses and waits), as in the window's run.
LRESULT CALLBACK BlockerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) return FALSE;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterBlockerClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    if (::GetClassInfoW(instance, kClassName, &windowClass)) return true;
    windowClass.lpfnWndProc = BlockerProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    return ::RegisterClassW(&windowClass) != 0;
}

}  // namespace

void ShutdownBlocker::Block(std::wstring_view reason) {
    Allow();
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!RegisterBlockerClass(instance)) return;
    // Top-level (a message-only window gets no end-of-session query), never shown, and a tool
    // window, so it has no taskbar button even if something showed it.
    window_.Reset(::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr));
    if (window_) ::ShutdownBlockReasonCreate(window_.Get(), std::wstring(reason).c_str());
}

void ShutdownBlocker::Allow() {
    if (!window_) return;
    ::ShutdownBlockReasonDestroy(window_.Get());
    window_.Reset();
}

}  // namespace velmora
