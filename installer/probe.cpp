// ProbeGameDirectory: the gate at start-up that lets the installer run only in the game folder.
#include "installer/probe.h"

#include "installer/find_file.h"
#include "installer/run_directory.h"
#include "installer/texts.h"
#include "payload/catalogue.h"

namespace velmora {

bool FindGameDirectory(const std::wstring& runDirectory, UserInterface& ui, FoundNames& found) {
    // The skin comes first so that the OK buttons of the boxes that follow are already drawn in it.
    ui.ApplySkin();
    found.scene = FindFileName(GamePath(runDirectory, relative_name::kScene));
    if (!found.scene.empty()) return true;
    ui.ShowMessage(text::kNotGameFolderText, text::kNotGameFolderCaption, MB_ICONINFORMATION);
    return false;
}

void ProbeGameDirectory(const std::wstring& runDirectory, UserInterface& ui, FoundNames& found) {
    if (!FindGameDirectory(runDirectory, ui, found)) {
        ui.RequestClose();
        return;
    }
    ui.ShowMessage(text::kUsageNoticeText, text::kUsageNoticeCaption, MB_ICONINFORMATION);
    ui.ShowWindow();
}

}  // namespace velmora
