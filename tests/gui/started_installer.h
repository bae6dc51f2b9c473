// The installer started in a game folder of its own, the way most GUI tests begin.
#pragma once

#include <memory>
#include <string_view>

#include "tests/gui/driver.h"
#include "tests/support/game_folder.h"

namespace velmora::gui {

// A ready folder made a game folder with the installer in it: VelmoraPatch.exe and Scene.pck.
bool AddInstallerAndScene(support::GameFolder& folder);

class StartedInstaller {
   public:
    // Makes a game folder named `name` with VelmoraPatch.exe and Scene.pck and starts the installer
    // there; a folder that cannot be made or a start that fails fails the test, so call it under
    // ASSERT_NO_FATAL_FAILURE.
    void Start(std::wstring_view name);

    support::GameFolder& Folder() { return *folder_; }
    InstallerRun& Run() { return *run_; }

   private:
    std::unique_ptr<support::GameFolder> folder_;
    std::unique_ptr<InstallerRun> run_;  // declared after the folder: it ends before the folder goes
};

// A run that shows its first box, taken as a player who presses OK takes it: the box is the
// notice (in a game folder) or the refusal outside one, with its caption and text; the window that
// follows the notice is closed; the run ends with exit code 0 after exactly these events. Fails
// the test otherwise: call it under ASSERT_NO_FATAL_FAILURE.
void PressOkThroughStartUp(InstallerRun& run, HWND box, bool gameFolder);

}  // namespace velmora::gui
