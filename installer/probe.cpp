// ProbeGameDirectory: the gate at start-up that lets the installer run only in the game folder.
#include "installer/probe.h"

#include "installer/find_file.h"
#include "installer/run_directory.h"
#include "installer/texts.h"
#include "payload/catalogue.h"

namespace velmora {

bool FindGameDirectory(const std::wstring& runDirectory, UserInterface& ui) {
    // The skin comes first so that the OK buttons of the boxes that follow are already drawn in it.
    ui.ApplySkin();
    if (!FindFileName(GamePath(runDirectory, relative_name::kScene)).empty()) return true;
    ui.ShowMessage(text::kNotGameFolder.text, text::kNotGameFolder.caption, MB_ICONINFORMATION);
    return false;
}

void ProbeGameDirectory(const std::wstring& runDirectory, UserInterface& ui) {
    if (!FindGameDirectory(runDirectory, ui)) {
        ui.RequestClose();
        return;
    }
    ui.ShowMessage(text::kUsageNotice.text, text::kUsageNotice.caption, MB_ICONINFORMATION);
    ui.ShowWindow();
}

}  // namespace velmora
