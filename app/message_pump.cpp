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

namespace {

// The pause: dispatches until the time is over, ticking, or until `object` (when given) is
// signalled; true in that last case.
bool Pump(int milliseconds, int tickMilliseconds, const std::function<void()>& tick, HANDLE object) {
    if (milliseconds <= 0) return false;
    const bool ticking = tick && tickMilliseconds > 0;
    const DWORD tickEvery = ticking ? static_cast<DWORD>(tickMilliseconds) : 0;
    const DWORD wait = static_cast<DWORD>(milliseconds);
    const DWORD start = ::GetTickCount();
    DWORD lastTick = start;
    // A quit message that arrives meanwhile is held back and queued again at the end, for the
    // main loop. (Peeking around it does not work: Wine hands it out through any filter.)
    bool quit = false;
    WPARAM quitCode = 0;
    bool signalled = false;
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
        // Sleep until a message arrives, the object is signalled, the next tick is due or the
        // pause is over, instead of spinning.
        DWORD left = wait - static_cast<DWORD>(now - start) + 1;
        if (ticking)
            left = std::min(left, tickEvery - std::min(tickEvery, static_cast<DWORD>(now - lastTick)));
        const DWORD woken = ::MsgWaitForMultipleObjectsEx(object ? 1 : 0, object ? &object : nullptr, left,
                                                          QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (object && woken == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
    }
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
    return signalled;
}

}  // namespace

void WaitProcessingMessages(int milliseconds) { Pump(milliseconds, 0, {}, nullptr); }

void WaitProcessingMessages(int milliseconds, int tickMilliseconds, const std::function<void()>& tick) {
    Pump(milliseconds, tickMilliseconds, tick, nullptr);
}

bool WaitForObjectProcessingMessages(HANDLE object, int milliseconds) {
    return Pump(milliseconds, 0, {}, object);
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
