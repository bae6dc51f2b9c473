// WaitProcessingMessages and the dispatch step it shares with the main loop.
#include "app/message_pump.h"

namespace velmora {

void DispatchThreadMessage(MSG& message) {
    // Dialog keys (Tab between the buttons) belong to the top-level window of the message.
    HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top && ::IsDialogMessageW(top, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void WaitProcessingMessages(int milliseconds) {
    if (milliseconds <= 0) return;
    const DWORD wait = static_cast<DWORD>(milliseconds);
    const DWORD start = ::GetTickCount();
    // A quit message that arrives meanwhile is held back and queued again at the end, for the
    // main loop. (Peeking around it does not work: Wine hands it out through any filter.)
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            DispatchThreadMessage(message);
        }
        const DWORD now = ::GetTickCount();
        if (PauseIsOver(start, now, wait)) break;
        // Sleep until a message arrives or the pause is over, instead of spinning.
        const DWORD left = wait - static_cast<DWORD>(now - start) + 1;
        ::MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
}

}  // namespace velmora
