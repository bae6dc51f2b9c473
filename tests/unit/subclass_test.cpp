// WindowSubclass on a real button: the chain of two subclasses, taken off in either order.
#include "app/subclass.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

constexpr UINT kTrace = WM_APP + 7;  // each procedure adds its letter to the string in lParam

LRESULT CALLBACK FirstProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SecondProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
constexpr WindowSubclass kFirst(L"Velmora.Test.First", FirstProc);
constexpr WindowSubclass kSecond(L"Velmora.Test.Second", SecondProc);

LRESULT Traced(const WindowSubclass& subclass, char letter, HWND window, UINT message, WPARAM wParam,
               LPARAM lParam) {
    if (message == kTrace) *reinterpret_cast<std::string*>(lParam) += letter;
    return subclass.CallPrevious(window, message, wParam, lParam);
}
LRESULT CALLBACK FirstProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Traced(kFirst, '1', window, message, wParam, lParam);
}
LRESULT CALLBACK SecondProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Traced(kSecond, '2', window, message, wParam, lParam);
}

std::string Trace(HWND window) {
    std::string trace;
    ::SendMessageW(window, kTrace, 0, reinterpret_cast<LPARAM>(&trace));
    return trace;
}

TEST(WindowSubclass, ChainOfTwoComesOffInEitherOrder) {
    const struct {
        const char* name;
        bool firstOffFirst;
    } cases[] = {{"the lower one first", true}, {"the upper one first", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = ::CreateWindowExW(0, L"BUTTON", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(button);
        const LONG_PTR original = ::GetWindowLongPtrW(button, GWLP_WNDPROC);
        ASSERT_TRUE(kFirst.Install(button));
        ASSERT_TRUE(kSecond.Install(button));
        ASSERT_TRUE(kFirst.Install(button));  // already in place: not put in front a second time
        EXPECT_EQ(Trace(button), "21");
        EXPECT_EQ(kFirst.Previous(button), reinterpret_cast<WNDPROC>(original));

        if (c.firstOffFirst) {
            // Under the second one it must stay in the chain, and keep passing messages on.
            EXPECT_FALSE(kFirst.Remove(button));
            EXPECT_EQ(Trace(button), "21");
            EXPECT_TRUE(kSecond.Remove(button));
            EXPECT_TRUE(kFirst.Remove(button));
        } else {
            EXPECT_TRUE(kSecond.Remove(button));
            EXPECT_EQ(Trace(button), "1");
            EXPECT_TRUE(kFirst.Remove(button));
        }
        EXPECT_EQ(::GetWindowLongPtrW(button, GWLP_WNDPROC), original);
        EXPECT_EQ(kFirst.Previous(button), nullptr);
        EXPECT_EQ(kSecond.Previous(button), nullptr);
        EXPECT_FALSE(kFirst.Remove(button));
        EXPECT_EQ(Trace(button), "");
        ::DestroyWindow(button);
    }
}

// What the procedure under the subclass finds of the subclass's property on the last message.
HANDLE g_propertyAtTheEnd = nullptr;
LRESULT CALLBACK LastProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) g_propertyAtTheEnd = ::GetPropW(window, L"Velmora.Test.First");
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The last message takes the property off before it is handed on, so nothing of the subclass is
// left on a destroyed window.
TEST(WindowSubclass, PropertyGoesWithTheLastMessage) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LastProc));
    ASSERT_TRUE(kFirst.Install(window));
    g_propertyAtTheEnd = reinterpret_cast<HANDLE>(&g_propertyAtTheEnd);  // anything but null
    ::DestroyWindow(window);
    EXPECT_EQ(g_propertyAtTheEnd, nullptr);
}

}  // namespace
}  // namespace velmora
