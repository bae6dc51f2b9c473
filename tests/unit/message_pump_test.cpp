// The pause: its end by tick counts across the wrap, and what it leaves in the queue.
#include "app/message_pump.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/owners.h"

namespace velmora {
namespace {

TEST(PauseIsOver, CountsTheElapsedTimeAcrossTheTickWrap) {
    struct Case {
        DWORD start, now, wait;
        bool over;
    };
    const Case cases[] = {
        {1000, 1000, 2000, false},
        {1000, 3000, 2000, false},  // just over the time is needed
        {1000, 3001, 2000, true},
        {0xFFFFFF00u, 0xFFFFFFF0u, 2000, false},  // 240 ms in, start + wait has wrapped
        {0xFFFFFF00u, 0x00000100u, 2000, false},  // the count has wrapped, 512 ms in
        {0xFFFFFF00u, 0x000006D0u, 2000, false},  // 2000 ms in
        {0xFFFFFF00u, 0x000006D1u, 2000, true},   // 2001 ms in
    };
    for (const Case& c : cases)
        EXPECT_EQ(PauseIsOver(c.start, c.now, c.wait), c.over) << c.start << " " << c.now;
}

TEST(WaitProcessingMessages, DispatchesMessagesAndLeavesTheQuitMessageQueued) {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP + 7, 0, 0);
    ::PostQuitMessage(3);
    const DWORD start = ::GetTickCount();
    WaitProcessingMessages(150);
    EXPECT_GE(::GetTickCount() - start, 150u);
    // What is left in the queue: the quit message alone. (Wine hands the quit message out
    // through any filter, so the queue is read whole.)
    std::vector<std::pair<UINT, WPARAM>> left;
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) left.emplace_back(m.message, m.wParam);
    EXPECT_EQ(left, (std::vector<std::pair<UINT, WPARAM>>{{WM_QUIT, 3}}));
}

// The strip's movement: ticks all through the pause, which still lasts as long and still leaves
// a quit message for the main loop.
TEST(WaitProcessingMessages, TicksWhileItWaitsAndStillWaitsTheWholeTime) {
    ::PostQuitMessage(4);
    std::vector<DWORD> ticks;
    const DWORD start = ::GetTickCount();
    WaitProcessingMessages(400, 50, [&] { ticks.push_back(::GetTickCount() - start); });
    EXPECT_GE(::GetTickCount() - start, 400u);
    EXPECT_GE(ticks.size(), 4u) << "the strip would stand still";
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.back(), 200u) << "the ticks stopped half way through the pause";
    MSG m;
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST(WaitProcessingMessages, ReturnsAtOnceForNoTime) {
    ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP + 8, 0, 0);
    for (int ms : {0, -5}) WaitProcessingMessages(ms);
    MSG m;
    ASSERT_TRUE(::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "nothing was dispatched";
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 8));
}

HANDLE eventToSet = nullptr;
void CALLBACK SetEventToSet(HWND, UINT, UINT_PTR, DWORD) { ::SetEvent(eventToSet); }

// The wait for a process (the browser the forum button starts): it ends when the object is
// signalled, here by a message dispatched during the wait, and runs its time out otherwise.
TEST(WaitForObjectProcessingMessages, EndsWhenTheObjectIsSignalledAndOnlyThen) {
    const UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(WaitForObjectProcessingMessages(event.Get(), 300));
    EXPECT_GE(::GetTickCount64() - start, 300u);

    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // A timer's message, dispatched by the wait, sets the event.
    eventToSet = event.Get();
    ::SetTimer(window, 1, 50, SetEventToSet);
    const ULONGLONG again = ::GetTickCount64();
    EXPECT_TRUE(WaitForObjectProcessingMessages(event.Get(), 5000));
    EXPECT_LT(::GetTickCount64() - again, 4000u) << "the wait ran its whole time";
    ::KillTimer(window, 1);
    ::DestroyWindow(window);
}

}  // namespace
}  // namespace velmora
