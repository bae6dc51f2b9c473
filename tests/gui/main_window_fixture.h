// A test that starts with the installer's main window up: a game folder with Scene.pck, the notice closed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/gui/driver.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {

class MainWindowTest : public ::testing::Test {
   protected:
    void SetUp() override;
    // Ends an installer that a failed test left running, before its folder goes.
    void TearDown() override;

    HWND Button(int id) const { return ::GetDlgItem(window_, id); }
    // The id of the control with the keyboard focus, 0 when none of the window's has it.
    int FocusedId() const;

    std::unique_ptr<support::GameFolder> folder_;
    std::vector<std::string> folderBefore_;  // the folder as it was before the installer started
    std::unique_ptr<InstallerRun> run_;
    HWND window_ = nullptr;
};

// Where the install saves its shortcut, in the desktop folder of the tests' prefix.
std::wstring DesktopShortcut();

// The main window up, with no shortcut of an earlier test on the desktop before or after: for
// the tests that install through the window.
class InstallingWindowTest : public MainWindowTest {
   protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace velmora::gui
