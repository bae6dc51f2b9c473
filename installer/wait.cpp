// WaitProcessingMessages and the dispatch step it shares with the main loop.
#include "installer/wait.h"

namespace velmora {

void DispatchThreadMessage(MSG& message) {
    // Dialog keys (Tab between the buttons) belong to the top-level window of the message.
    HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top && ::IsDialogMessageW(top, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

namespace {
// Takes the next message other than WM_QUIT, which stays queued for the main loop.
bool PeekNonQuitMessage(MSG& message) {
    return ::PeekMessageW(&message, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
           ::PeekMessageW(&message, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE);
}
}  // namespace

void WaitProcessingMessages(int milliseconds) {
    if (milliseconds <= 0) return;
    const DWORD wait = static_cast<DWORD>(milliseconds);
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG message;
        while (PeekNonQuitMessage(message)) DispatchThreadMessage(message);
        const DWORD now = ::GetTickCount();
        if (PauseIsOver(start, now, wait)) return;
        // Sleep until a message arrives or the pause is over, instead of spinning.
        const DWORD left = wait - static_cast<DWORD>(now - start) + 1;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}  // namespace velmora
