// Every kind of box as the X display shows it, and the keys the window takes once a box has gone.
// Wine's GDI pictures come from Wine's own copies of the windows; the player sees the display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/control_ids.h"
#include "base/owners.h"
#include "tests/gui/driver.h"
#include "tests/gui/installer_texts.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/started_installer.h"
#include "tests/gui/x_screen.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {
namespace {

using support::Exists;
using support::GameFolder;

// A key to whichever window has the keyboard now, as a player presses it; unlike PressKey, the
// window is not brought to the front first.
bool PressKeyWhereTheFocusIs(WORD key) {
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(2, inputs, sizeof(INPUT)) == 2;
}

// How the display's picture of an area compares with Wine's: the share of pixels that differ
// clearly, and the share of dark ones (text and outlines on a light box; all of a black one).
struct Comparison {
    double differing = 1;
    double dark = 1;
    bool Drawn() const { return differing <= 0.02 && dark >= 0.002 && dark <= 0.5; }
};

Comparison Compare(const Image& display, const Image& wine) {
    Comparison c;
    if (display.Empty() || display.Width() != wine.Width() || display.Height() != wine.Height()) return c;
    const RECT all = {0, 0, display.Width(), display.Height()};
    c.dark = ShareOfPixels(display, all, [](Rgb p) { return p.red + p.green + p.blue < 240; });
    long differing = 0;
    for (int y = 0; y < display.Height(); ++y)
        for (int x = 0; x < display.Width(); ++x) {
            const Rgb a = display.At(x, y), b = wine.At(x, y);
            differing += std::abs(a.red - b.red) > 32 || std::abs(a.green - b.green) > 32 ||
                         std::abs(a.blue - b.blue) > 32;
        }
    c.differing = double(differing) / (double(display.Width()) * display.Height());
    return c;
}

// The box as a whole and its button are on the display as Wine drew them. The display may
// show Wine's drawing a moment later, so it is looked at again for a few seconds.
void ExpectBoxOnTheDisplay(HWND box, const char* name) {
    SCOPED_TRACE(name);
    ParkMousePointer();
    HWND button = ::GetDlgItem(box, IDOK);
    ASSERT_NE(button, nullptr) << "the box has no OK button";
    const struct {
        const char* part;
        RECT area;
    } parts[] = {{"box", ScreenRect(box)}, {"button", ScreenRect(button)}};
    for (const auto& part : parts) {
        Comparison c;
        Image display, wine;
        std::string failure;
        const ULONGLONG start = ::GetTickCount64();
        do {
            wine = CaptureSettled(part.area);
            display = CaptureXScreen(part.area, failure);
            ASSERT_FALSE(display.Empty()) << failure;
            c = Compare(display, wine);
        } while (!c.Drawn() && ::GetTickCount64() - start < 5000);
        const std::wstring file = WideFromUtf8(std::string("x-screen-") + name + "-" + part.part);
        SavePng(display, ArtifactPath(file + L".png"));
        if (!c.Drawn()) SavePng(wine, ArtifactPath(file + L"-wine.png"));
        EXPECT_TRUE(c.Drawn()) << "the " << part.part
                               << " is not on the display as drawn: " << c.differing * 100
                               << " % of its pixels differ from Wine's picture, " << c.dark * 100
                               << " % are dark";
    }
}

void CloseBox(InstallerRun& run, HWND box) {
    PostButtonClick(::GetDlgItem(box, IDOK));
    ASSERT_TRUE(run.WaitUntil([&] { return !::IsWindow(box); })) << run.EventsText();
}

// The box of that caption comes up, is on the display as drawn, and is closed with its button.
void SeeOnTheDisplayAndClose(InstallerRun& run, const std::string& caption, const char* name) {
    HWND box = WaitForBoxCaptioned(run, caption, 30000);
    ASSERT_NE(box, nullptr) << "no box " << caption << "; seen:" << run.EventsText();
    ExpectBoxOnTheDisplay(box, name);
    CloseBox(run, box);
}

// Once a box has gone the keyboard is the window's again: the window is in front and its focus is
// on it or on one of its buttons. A key pressed before then goes to no window of the program.
bool WaitForTheKeyboardAt(InstallerRun& run, HWND window) {
    return run.WaitUntil([&] {
        const HWND focus = run.Focus();
        return ::GetForegroundWindow() == window && focus != nullptr &&
               (focus == window || ::IsChild(window, focus));
    });
}

class BoxesOnTheDisplayTest : public ::testing::Test {
   protected:
    void SetUp() override { ::DeleteFileW(DesktopShortcut().c_str()); }
    void TearDown() override { ::DeleteFileW(DesktopShortcut().c_str()); }
};

TEST_F(BoxesOnTheDisplayTest, TheErrorOutsideTheGameFolder) {
    GameFolder folder(GameFolder::Named{L"NotTheGame"});
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe"));
    InstallerRun run(folder / L"VelmoraPatch.exe", folder.Path());
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NO_FATAL_FAILURE(SeeOnTheDisplayAndClose(run, kErrorCaption, "not-game-folder"));
    EXPECT_TRUE(run.WaitForExit()) << run.EventsText();
}

// The notice, then over the window: an install that cannot start (a game file held open), the
// install and the uninstall. Esc, once the window has the keyboard after the last box, ends the
// program.
TEST_F(BoxesOnTheDisplayTest, TheNoticeAndTheBoxesOfTheProcedures) {
    StartedInstaller installer;
    ASSERT_NO_FATAL_FAILURE(installer.Start(L"Velmora"));
    GameFolder& folder = installer.Folder();
    InstallerRun& run = installer.Run();
    ASSERT_NO_FATAL_FAILURE(SeeOnTheDisplayAndClose(run, kNoticeCaption, "notice"));
    HWND window = run.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << run.EventsText();
    HWND install = ::GetDlgItem(window, IDC_BUTTON3_INSTALL);

    {
        UniqueFile held(::CreateFileW((folder / L"Scene.pck").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        PostButtonClick(install);
        ASSERT_NO_FATAL_FAILURE(SeeOnTheDisplayAndClose(run, "安装失败", "install-failed"));
    }

    PostButtonClick(install);
    ASSERT_NO_FATAL_FAILURE(SeeOnTheDisplayAndClose(run, "成功啦", "install-done"));
    ASSERT_TRUE(run.WaitUntil([&] { return Exists(DesktopShortcut()); })) << "the install did not end";

    PostButtonClick(::GetDlgItem(window, IDC_BUTTON1_UNINSTALL));
    ASSERT_NO_FATAL_FAILURE(SeeOnTheDisplayAndClose(run, "成功", "uninstall-done"));
    ASSERT_TRUE(WaitForTheKeyboardAt(run, window)) << "the window did not get the keyboard back";
    ASSERT_TRUE(PressKeyWhereTheFocusIs(VK_ESCAPE));
    EXPECT_TRUE(run.WaitUntil([&] { return run.Ended(); }, 5000))
        << "Esc after the box did not end the program; seen:" << run.EventsText();
}

// The install's last steps (the archive deleted, the shortcut saved) come after its box: an Esc
// given while they run is carried out once they are done.
using EscAfterTheBoxTest = InstallingWindowTest;

TEST_F(EscAfterTheBoxTest, EscOnceTheInstallBoxHasGoneEndsTheProgram) {
    PostButtonClick(Button(IDC_BUTTON3_INSTALL));
    HWND done = WaitForBoxCaptioned(*run_, "成功啦", 30000);
    ASSERT_NE(done, nullptr) << run_->EventsText();
    ASSERT_NO_FATAL_FAILURE(CloseBox(*run_, done));
    ASSERT_TRUE(WaitForTheKeyboardAt(*run_, window_)) << "the window did not get the keyboard back";
    ASSERT_TRUE(PressKeyWhereTheFocusIs(VK_ESCAPE));
    ASSERT_TRUE(run_->WaitUntil([&] { return run_->Ended(); }, 5000))
        << "Esc after the box did not end the program; seen:" << run_->EventsText();
    EXPECT_EQ(run_->ExitCode(), 0u);
    EXPECT_TRUE(Exists(DesktopShortcut())) << "the steps after the box did not run";
    EXPECT_FALSE(Exists(*folder_ / L"data.bin"));
}

}  // namespace
}  // namespace velmora::gui
