// The install's pause as the player sees it on the X display: the strip's bar keeps moving while
// the program waits, the strip's control says the status for a screen reader, and the buttons
// report themselves unavailable.
#include <gtest/gtest.h>

#include <string>

#include "app/control_ids.h"
#include "tests/gui/driver.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/x_screen.h"

namespace velmora::gui {
namespace {

using PauseTest = InstallingWindowTest;

TEST_F(PauseTest, TheStripMovesAndSaysTheStatusWhileTheInstallWaits) {
    HWND strip = ::GetDlgItem(window_, IDC_PROGRESS_STRIP);
    ASSERT_NE(strip, nullptr) << "the strip is no control a screen reader can read";
    ParkMousePointer();
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    // The pause after data.bin is written: two seconds, and the strip says that it waits.
    ASSERT_TRUE(run_->WaitUntil([&] { return WindowText(strip).rfind(L"请稍候 2 秒…", 0) == 0; }, 20000))
        << "no pause after data.bin; the strip said: " << Utf8(WindowText(strip));
    EXPECT_NE(WindowText(strip).find(L"%"), std::wstring::npos) << Utf8(WindowText(strip));
    for (int id : {IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM, IDC_BUTTON3_INSTALL})
        EXPECT_FALSE(::IsWindowEnabled(Button(id))) << "button " << id << " does not say it is busy";

    // The bar: the strip's lower quarter, where no text is.
    RECT bar = ScreenRect(strip);
    bar.top = bar.bottom - (bar.bottom - bar.top) / 4;
    std::string failure;
    Image pictures[3];
    for (Image& picture : pictures) {
        ::Sleep(100);
        picture = CaptureXScreen(bar, failure);
        ASSERT_FALSE(picture.Empty()) << failure;
    }
    ASSERT_EQ(WindowText(strip).rfind(L"请稍候 2 秒…", 0), 0u) << "the pause ended while it was watched";
    int changes = 0;
    for (int i = 1; i < 3; ++i) changes += !(pictures[i] == pictures[i - 1]);
    for (int i = 0; i < 3; ++i)
        SavePng(pictures[i], ArtifactPath(L"pause-bar-" + std::to_wstring(i) + L".png"));
    EXPECT_GE(changes, 2) << "the bar stood still during the pause";

    HWND done = WaitForBoxCaptioned(*run_, "成功啦", 30000);
    ASSERT_NE(done, nullptr) << run_->EventsText();
    PostButtonClick(::GetDlgItem(done, IDOK));
    ASSERT_TRUE(
        run_->WaitUntil([&] { return ::IsWindowEnabled(Button(IDC_BUTTON3_INSTALL)) != FALSE; }, 20000))
        << "the buttons stayed busy after the install";
}

}  // namespace
}  // namespace velmora::gui
