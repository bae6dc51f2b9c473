// The main window as the user meets it: frame, place, buttons, keyboard focus, Esc, Enter and the forum
// button.
#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "tests/gui/browser_recorder.h"
#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::Exists;

TEST_F(MainWindowTest, FrameTitleSizeAndCentredPlace) {
    EXPECT_EQ(Utf8(WindowText(window_)), kWindowTitle);
    const RECT rect = ScreenRect(window_);
    EXPECT_EQ(rect.right - rect.left, 794);
    EXPECT_EQ(rect.bottom - rect.top, 473);
    // Centred on the whole primary screen (not its work area); the halves truncate.
    EXPECT_EQ(rect.left, (::GetSystemMetrics(SM_CXSCREEN) - 794) / 2);
    EXPECT_EQ(rect.top, (::GetSystemMetrics(SM_CYSCREEN) - 473) / 2);

    // The system adds WS_CLIPSIBLINGS to every top-level window and WS_EX_WINDOWEDGE to every
    // captioned one; all other bits are the program's choice.
    const LONG style = ::GetWindowLongW(window_, GWL_STYLE) & ~WS_CLIPSIBLINGS;
    EXPECT_EQ(style, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE)
        << std::hex << style;
    const LONG exStyle = ::GetWindowLongW(window_, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE;
    EXPECT_EQ(exStyle, 0) << std::hex << exStyle;
    EXPECT_EQ(::GetWindow(window_, GW_OWNER), nullptr);
}

TEST_F(MainWindowTest, ButtonsInTheirPlacesWithTheirCaptions) {
    struct Expected {
        int id;
        const char* caption;
        int left, top;
    };
    const Expected buttons[] = {
        {IDC_BUTTON3_INSTALL, "安装汉化", 672, 247},
        {IDC_BUTTON1_UNINSTALL, "卸载汉化", 672, 315},
        {IDC_BUTTON2_FORUM, "访问汉化组贴吧", 672, 384},
    };
    for (const Expected& b : buttons) {
        SCOPED_TRACE(b.caption);
        HWND button = Button(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Utf8(WindowText(button)), b.caption);
        const RECT rect = RectInParentClient(button);
        EXPECT_EQ(rect.left, b.left);
        EXPECT_EQ(rect.top, b.top);
        EXPECT_EQ(rect.right - rect.left, 100);
        EXPECT_EQ(rect.bottom - rect.top, 30);
        EXPECT_TRUE(::IsWindowVisible(button));
        EXPECT_TRUE(::IsWindowEnabled(button));
    }
}

TEST_F(MainWindowTest, FocusStartsOnUninstallAndTabCyclesBothWays) {
    EXPECT_EQ(FocusedId(), IDC_BUTTON1_UNINSTALL);
    struct Step {
        bool shift;
        int expected;
    };
    const Step steps[] = {
        {false, IDC_BUTTON2_FORUM},  {false, IDC_BUTTON3_INSTALL}, {false, IDC_BUTTON1_UNINSTALL},
        {true, IDC_BUTTON3_INSTALL}, {true, IDC_BUTTON2_FORUM},    {true, IDC_BUTTON1_UNINSTALL},
    };
    for (const Step& step : steps) {
        HWND before = run_->Focus();
        ASSERT_TRUE(PressKey(window_, VK_TAB, step.shift));
        ASSERT_TRUE(run_->WaitForFocusOtherThan(before))
            << (step.shift ? "Shift+Tab" : "Tab") << " did not move "
            << "the focus from " << ::GetDlgCtrlID(before);
        EXPECT_EQ(FocusedId(), step.expected) << (step.shift ? "after Shift+Tab" : "after Tab");
    }
}

TEST_F(MainWindowTest, EscClosesTheWindowAndEndsTheProgram) {
    ASSERT_TRUE(PressKey(window_, VK_ESCAPE));
    ASSERT_TRUE(run_->WaitForExit()) << "Esc did not end the installer; seen:" << run_->EventsText();
    const std::vector<std::string> expected = {"box shown: " + kNoticeCaption,
                                               "box closed: " + kNoticeCaption, "main window shown",
                                               "main window closed", "process ended"};
    EXPECT_EQ(run_->Events(), expected);
    EXPECT_EQ(run_->ExitCode(), 0u);
    EXPECT_EQ(folder_->Listing(), folderBefore_);
}

// Enter on each button in turn, as a keyboard player goes: on the first focus, 按钮1, which the
// window gives itself, then Tab and Enter on 按钮2 and on 按钮3. Each Enter does what a click
// does, and the focus stays on the button.
TEST_F(InstallingWindowTest, EnterPressesTheFocusedButton) {
    BrowserRecorder browser;
    ASSERT_TRUE(browser.Ready());
    const auto closeBox = [&](const std::string& caption) {
        HWND box = WaitForBoxCaptioned(*run_, caption);
        if (!box) return false;
        PostButtonClick(::GetDlgItem(box, IDOK));
        return run_->WaitUntil([&] { return !::IsWindow(box); });
    };

    ASSERT_EQ(FocusedId(), IDC_BUTTON1_UNINSTALL);
    ASSERT_TRUE(PressKey(window_, VK_RETURN));
    ASSERT_TRUE(closeBox("错误")) << "Enter on 卸载汉化 did not uninstall; seen:" << run_->EventsText();
    EXPECT_EQ(folder_->Listing(), folderBefore_);
    ASSERT_TRUE(run_->WaitUntil([&] { return FocusedId() == IDC_BUTTON1_UNINSTALL; }))
        << "the focus did not come back to 卸载汉化";

    HWND before = run_->Focus();
    ASSERT_TRUE(PressKey(window_, VK_TAB));
    ASSERT_TRUE(run_->WaitForFocusOtherThan(before));
    ASSERT_EQ(FocusedId(), IDC_BUTTON2_FORUM);
    ASSERT_TRUE(PressKey(window_, VK_RETURN));
    ASSERT_TRUE(run_->WaitUntil([&] { return !browser.Addresses().empty(); }))
        << "Enter on the forum button started no browser; seen:" << run_->EventsText();
    EXPECT_EQ(FocusedId(), IDC_BUTTON2_FORUM);

    before = run_->Focus();
    ASSERT_TRUE(PressKey(window_, VK_TAB));
    ASSERT_TRUE(run_->WaitForFocusOtherThan(before));
    ASSERT_EQ(FocusedId(), IDC_BUTTON3_INSTALL);
    ASSERT_TRUE(PressKey(window_, VK_RETURN));
    ASSERT_TRUE(closeBox("成功啦")) << "Enter on 安装汉化 did not install; seen:" << run_->EventsText();
    EXPECT_TRUE(run_->WaitUntil([&] { return Exists(DesktopShortcut()); }));
    EXPECT_TRUE(Exists(*folder_ / L"mirelo_chs.exe"));
    EXPECT_TRUE(run_->WaitUntil([&] { return FocusedId() == IDC_BUTTON3_INSTALL; }));
    EXPECT_EQ(browser.Addresses().size(), 1u);
    EXPECT_FALSE(run_->Ended());
}

TEST_F(MainWindowTest, ForumButtonOpensTheExactAddressAndNothingElse) {
    BrowserRecorder browser;
    ASSERT_TRUE(browser.Ready());
    const RECT placeBefore = ScreenRect(window_);
    ASSERT_TRUE(ClickWithMouse(window_, Button(IDC_BUTTON2_FORUM)));
    ASSERT_TRUE(run_->WaitUntil([&] { return !browser.Addresses().empty(); }))
        << "the browser was not started; seen:" << run_->EventsText();
    const std::vector<std::string> expected = {"http://" + Utf8(VELMORA_FORUM_HOST) +
                                               "/f?kw=Quillet%E5%96%B5&fr=index&fp=0&ie=utf-8"};
    EXPECT_EQ(browser.Addresses(), expected);

    // Still there and taking keys: a Tab moves the focus. The browser's launcher has ended well
    // by the time two seconds are over, and no box about a missing browser came.
    HWND before = run_->Focus();
    ASSERT_TRUE(PressKey(window_, VK_TAB));
    EXPECT_TRUE(run_->WaitForFocusOtherThan(before)) << "the window no longer takes keys";
    run_->WaitUntil([&] { return run_->BoxesSeen().size() > 1; }, 2000);
    EXPECT_EQ(run_->BoxesSeen().size(), 1u) << "seen:" << run_->EventsText();
    EXPECT_FALSE(run_->Ended());
    EXPECT_TRUE(::IsWindowVisible(window_));
    const RECT placeAfter = ScreenRect(window_);
    EXPECT_TRUE(::EqualRect(&placeBefore, &placeAfter));
    EXPECT_EQ(Utf8(WindowText(window_)), kWindowTitle);
}

// Where Wine finds no browser to start, the forum button says the address in a box, and the
// window goes on as before once it is closed.
TEST_F(MainWindowTest, ForumButtonWithoutABrowserShowsTheAddress) {
    BrowserRecorder browser(BrowserRecorder::Browser::Missing);
    ASSERT_TRUE(browser.Ready());
    ASSERT_TRUE(ClickWithMouse(window_, Button(IDC_BUTTON2_FORUM)));
    HWND box = WaitForBoxCaptioned(*run_, "访问汉化组贴吧");
    ASSERT_NE(box, nullptr) << "no box with the address; seen:" << run_->EventsText();
    const std::string address =
        "http://" + Utf8(VELMORA_FORUM_HOST) + "/f?kw=Quillet%E5%96%B5&fr=index&fp=0&ie=utf-8";
    EXPECT_EQ(run_->BoxesSeen().back().text, "无法打开浏览器。汉化组贴吧的地址是：\r\n" + address +
                                                 "\r\n（在这个对话框中按 Ctrl+C 可以复制其中的文字。）");
    PostButtonClick(::GetDlgItem(box, IDOK));
    ASSERT_TRUE(run_->WaitUntil([&] { return !::IsWindow(box); }));
    EXPECT_TRUE(browser.Addresses().empty());
    EXPECT_FALSE(run_->Ended());
    EXPECT_TRUE(::IsWindowVisible(window_));
    EXPECT_EQ(folder_->Listing(), folderBefore_);
}

}  // namespace
}  // namespace velmora::gui
