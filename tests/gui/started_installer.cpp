// The installer started in a game folder of its own, the way most GUI tests begin.
#include "tests/gui/started_installer.h"

#include <gtest/gtest.h>

#include "tests/gui/installer_texts.h"

namespace velmora::gui {

// The chain stops at the first step that fails, so false can leave the folder partly filled.
// Scene.pck gets only a short placeholder text here, not a real archive.
bool AddInstallerAndScene(support::GameFolder& folder) {
    return folder.Ready() && folder.CopyIn(InstallerProgram(), L"VelmoraPatch.exe") &&
           folder.AddFile(L"Scene.pck", "scene archive");
}

void StartedInstaller::Start(std::wstring_view name) {
    folder_ = std::make_unique<support::GameFolder>(support::GameFolder::Named{name});
    // A failed ASSERT returns from this function only: run_ then stays null and Run() must not be
    // called, hence the caller's ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(AddInstallerAndScene(*folder_)) << "cannot make the game folder " << Utf8(folder_->Path());
    run_ = std::make_unique<InstallerRun>(*folder_ / L"VelmoraPatch.exe", folder_->Path());
    ASSERT_TRUE(run_->Started()) << "CreateProcessW failed with " << run_->StartError();
}

void PressOkThroughStartUp(InstallerRun& run, HWND box, bool gameFolder) {
    const std::string& caption = gameFolder ? kNoticeCaption : kErrorCaption;
    // Guards the front() calls below, which are undefined on an empty list.
    ASSERT_FALSE(run.BoxesSeen().empty()) << "seen:" << run.EventsText();
    EXPECT_EQ(run.BoxesSeen().front().caption, caption);
    EXPECT_EQ(run.BoxesSeen().front().text, gameFolder ? kNoticeText : kErrorText);
    PostButtonClick(::GetDlgItem(box, IDOK));
    // Built in the order the events must occur: five entries in a game folder, three outside one,
    // where no main window is expected.
    std::vector<std::string> expected = {"box shown: " + caption, "box closed: " + caption};
    if (gameFolder) {
        HWND window = run.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << "no main window after the notice; seen:" << run.EventsText();
        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        expected.insert(expected.end(), {"main window shown", "main window closed"});
    }
    // The exit is awaited first because the list compared below ends with "process ended"; an
    // extra or reordered event fails the comparison.
    ASSERT_TRUE(run.WaitForExit()) << "the installer did not end; seen:" << run.EventsText();
    expected.push_back("process ended");
    EXPECT_EQ(run.Events(), expected);
    EXPECT_EQ(run.ExitCode(), 0u);
}

}  // namespace velmora::gui
