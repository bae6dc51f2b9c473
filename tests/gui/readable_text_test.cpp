// The texts the installer draws in its boxes and on its buttons, in glyphs whatever font the
// system gives: also run in prefixes that keep Wine's own fonts, made under an English and a
// neutral locale, where the system's font has no Chinese glyphs.
#include <gtest/gtest.h>

#include "app/control_ids.h"
#include "tests/gui/driver.h"
#include "tests/gui/glyphs.h"
#include "tests/gui/screenshot.h"
#include "tests/gui/started_installer.h"

namespace velmora::gui {
namespace {

RECT Inflated(RECT rect, int by) {
    ::InflateRect(&rect, by, by);
    return rect;
}

// The face of a skinned button inside its outline and focus frame; the caption is centred in it.
RECT ButtonFace(HWND button) { return Inflated(ScreenRect(button), -4); }

// A box's text with a margin of the box's face around it, and each of its visible buttons.
void ExpectBoxDrawnInGlyphs(HWND box, const std::wstring& name) {
    WaitUntilPainted(box);
    HWND text = ::GetDlgItem(box, 0xFFFF);
    ASSERT_NE(text, nullptr);
    ExpectTextDrawnInGlyphs(Inflated(ScreenRect(text), 2), WindowText(text),
                            (L"readable-" + name + L"-text.png").c_str());
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (WindowClass(child) != L"Button" || !::IsWindowVisible(child)) continue;
        ExpectTextDrawnInGlyphs(
            ButtonFace(child), WindowText(child),
            (L"readable-" + name + L"-button-" + std::to_wstring(::GetDlgCtrlID(child)) + L".png").c_str());
    }
}

TEST(ReadableTextTest, NoticeButtonsAndSuccessBoxAreDrawnInGlyphsNotBoxes) {
    StartedInstaller installer;
    ASSERT_NO_FATAL_FAILURE(installer.Start(L"Readable"));
    InstallerRun& run = installer.Run();
    ParkMousePointer();

    HWND notice = run.WaitForBox();
    ASSERT_NE(notice, nullptr) << "no notice box; seen:" << run.EventsText();
    ExpectBoxDrawnInGlyphs(notice, L"notice");
    PostButtonClick(::GetDlgItem(notice, IDOK));

    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window; seen:" << run.EventsText();
    WaitUntilPainted(window);
    for (int id : {IDC_BUTTON1_UNINSTALL, IDC_BUTTON2_FORUM, IDC_BUTTON3_INSTALL}) {
        HWND button = ::GetDlgItem(window, id);
        ASSERT_NE(button, nullptr);
        ExpectTextDrawnInGlyphs(ButtonFace(button), WindowText(button),
                                (L"readable-window-button-" + std::to_wstring(id) + L".png").c_str());
    }

    PostButtonClick(::GetDlgItem(window, IDC_BUTTON3_INSTALL));
    HWND done = WaitForBoxCaptioned(run, "成功啦");
    ASSERT_NE(done, nullptr) << "no success box; seen:" << run.EventsText();
    ExpectBoxDrawnInGlyphs(done, L"installed");
    PostButtonClick(::GetDlgItem(done, IDOK));
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.WaitForExit());
}

}  // namespace
}  // namespace velmora::gui
