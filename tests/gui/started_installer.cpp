// The installer started in a game folder of its own, the way most GUI tests begin.
#include "tests/gui/started_installer.h"

#include <gtest/gtest.h>

namespace velmora::gui {

void StartedInstaller::Start(std::wstring_view name) {
    folder_ = std::make_unique<GameFolder>(name);
    ASSERT_TRUE(folder_->AddInstallerAndScene()) << "cannot make the game folder " << Utf8(folder_->Path());
    run_ = std::make_unique<InstallerRun>(folder_->Join(L"VelmoraPatch.exe"), folder_->Path());
    ASSERT_TRUE(run_->Started()) << "CreateProcessW failed with " << run_->StartError();
}

}  // namespace velmora::gui
