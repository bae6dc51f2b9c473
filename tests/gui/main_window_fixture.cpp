// A test that starts with the installer's main window up: a game folder with Scene.pck, the notice closed.
#include "tests/gui/main_window_fixture.h"

#include <shlobj.h>

#include "tests/gui/installer_texts.h"
#include "tests/gui/started_installer.h"

namespace velmora::gui {

void MainWindowTest::SetUp() {
    folder_ = std::make_unique<support::GameFolder>(support::GameFolder::Named{L"Velmora"});
    ASSERT_TRUE(AddInstallerAndScene(*folder_)) << Utf8(InstallerProgram());
    folderBefore_ = folder_->Listing();

    run_ = std::make_unique<InstallerRun>(*folder_ / L"VelmoraPatch.exe", folder_->Path());
    ASSERT_TRUE(run_->Started()) << "CreateProcessW failed with " << run_->StartError();
    HWND notice = run_->WaitForBox();
    ASSERT_NE(notice, nullptr) << "no notice box; seen:" << run_->EventsText();
    ASSERT_EQ(run_->BoxesSeen().front().caption, kNoticeCaption);
    PostButtonClick(::GetDlgItem(notice, IDOK));
    window_ = run_->WaitForMainWindow();
    ASSERT_NE(window_, nullptr) << "no main window; seen:" << run_->EventsText();
    // The focus lands on a button when the window is activated, which may come a moment after it shows.
    ASSERT_TRUE(run_->WaitUntil([&] { return FocusedId() != 0; }))
        << "no button of the window got the focus; seen:" << run_->EventsText();
}

void MainWindowTest::TearDown() {
    run_.reset();
    folder_.reset();
}

int MainWindowTest::FocusedId() const {
    HWND focus = run_->Focus();
    return focus && ::GetParent(focus) == window_ ? ::GetDlgCtrlID(focus) : 0;
}

std::wstring DesktopShortcut() {
    wchar_t desktop[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
    return std::wstring(desktop) + L"\\Velmora.lnk";
}

void InstallingWindowTest::SetUp() {
    ::DeleteFileW(DesktopShortcut().c_str());
    MainWindowTest::SetUp();
}

void InstallingWindowTest::TearDown() {
    MainWindowTest::TearDown();
    ::DeleteFileW(DesktopShortcut().c_str());
}

}  // namespace velmora::gui
