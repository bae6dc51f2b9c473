// The message pump: the pause that keeps the window's messages flowing, and the dispatch step it
// shares with the main loop.
#pragma once

#include <windows.h>

#include <functional>

namespace velmora {

// True once more than `milliseconds` have passed since `start`, by tick counts that may wrap:
// the difference is taken unsigned, so a pause across the 49.7-day wrap ends on time.
constexpr bool PauseIsOver(DWORD start, DWORD now, DWORD milliseconds) {
    return static_cast<DWORD>(now - start) > milliseconds;
}

// Dispatches one message the way the main loop does (dialog keys first, so Tab and Esc work).
void DispatchThreadMessage(MSG& message);

// Returns at once for 0 or less; otherwise dispatches the thread's messages until just over
// `milliseconds` have passed. A quit message is left in the queue for the main loop.
void WaitProcessingMessages(int milliseconds);
// The same, calling `tick` every `tickMilliseconds` or a little later while it waits: the window's
// sign that the program is waiting, not hung.
void WaitProcessingMessages(int milliseconds, int tickMilliseconds, const std::function<void()>& tick);
// The same, ending early once `object` is signalled (a process has ended): true then, false when
// the time ran out first.
bool WaitForObjectProcessingMessages(HANDLE object, int milliseconds);

// Dispatches the thread's messages until the object (a process) is signalled, however long that
// takes; a quit message is left for the main loop as above. False when the wait itself fails.
bool WaitForObjectProcessingMessages(HANDLE object);

}  // namespace velmora
