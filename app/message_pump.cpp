// WaitProcessingMessages and the dispatch step it shares with the main loop.
#include "app/message_pump.h"

#include <algorithm>

namespace velmora {

void DispatchThreadMessage(MSG& message) {
    // Dialog keys (Tab between the buttons) belong to the top-level window of the message.
    HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top && ::IsDialogMessageW(top, &message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void WaitProcessingMessages(int milliseconds) { WaitProcessingMessages(milliseconds, 0, {}); }

void WaitProcessingMessages(int milliseconds, int tickMilliseconds, const std::function<void()>& tick) {
    if (milliseconds <= 0) return;
    const bool ticking = tick && tickMilliseconds > 0;
    const DWORD tickEvery = ticking ? static_cast<DWORD>(tickMilliseconds) : 0;
    const DWORD wait = static_cast<DWORD>(milliseconds);
    const DWORD start = ::GetTickCount();
    DWORD lastTick = start;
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
        DWORD now = ::GetTickCount();
        if (PauseIsOver(start, now, wait)) break;
        if (ticking && static_cast<DWORD>(now - lastTick) >= tickEvery) {
            lastTick = now;
            tick();
            now = ::GetTickCount();
            if (PauseIsOver(start, now, wait)) break;
        }
        // Sleep until a message arrives, the next tick is due or the pause is over, instead of spinning.
        DWORD left = wait - static_cast<DWORD>(now - start) + 1;
        if (ticking)
            left = std::min(left, tickEvery - std::min(tickEvery, static_cast<DWORD>(now - lastTick)));
        ::MsgWaitForMultipleObjectsEx(0, nullptr, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
}

bool WaitForObjectProcessingMessages(HANDLE object) {
    bool quit = false;
    WPARAM quitCode = 0;
    bool signalled = false;
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjectsEx(1, &object, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            DispatchThreadMessage(message);
        }
    }
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}

}  // namespace velmora
