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

// Dispatches the thread's pending messages for a wait. A quit message that arrives meanwhile is
// held back and queued again once the wait is over, for the main loop. (Peeking around it does
// not work: Wine hands it out through any filter.)
class HeldQuit {
   public:
    HeldQuit() = default;
    HeldQuit(const HeldQuit&) = delete;
    HeldQuit& operator=(const HeldQuit&) = delete;
    ~HeldQuit() {
        if (quit_) ::PostQuitMessage(static_cast<int>(code_));
    }
    void DispatchPending() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit_ = true;
                code_ = message.wParam;
                continue;
            }
            DispatchThreadMessage(message);
        }
    }

   private:
    bool quit_ = false;
    WPARAM code_ = 0;
};

// The pause: dispatches until the time is over, ticking, or until `object` (when given) is
// signalled; true in that last case.
bool Pump(int milliseconds, int tickMilliseconds, const std::function<void()>& tick, HANDLE object) {
    if (milliseconds <= 0) return false;
    const bool ticking = tick && tickMilliseconds > 0;
    const DWORD tickEvery = ticking ? static_cast<DWORD>(tickMilliseconds) : 0;
    const DWORD wait = static_cast<DWORD>(milliseconds);
    const DWORD start = ::GetTickCount();
    DWORD lastTick = start;
    HeldQuit quit;
    bool signalled = false;
    for (;;) {
        quit.DispatchPending();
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
    HeldQuit quit;
    bool signalled = false;
    for (;;) {
        const DWORD woken =
            ::MsgWaitForMultipleObjectsEx(1, &object, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (woken != WAIT_OBJECT_0 + 1) break;
        quit.DispatchPending();
    }
    return signalled;
}

}  // namespace velmora
