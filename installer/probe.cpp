// ProbeGameDirectory: the gate at start-up that lets the installer run only in the game folder.
#include "installer/probe.h"

#include "installer/find_file.h"
#include "installer/preflight.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/texts.h"
#include "payload/catalogue.h"

namespace velmora {

Status JudgeGameFolder(const Result<std::wstring>& sceneSearch) {
    if (sceneSearch) return Status::Ok();
    const WinFailure& f = sceneSearch.failure();
    if (f.path.size() > kLongestUsablePath) return Status::Failed(f.path, f.code, Cause::PathTooLong);
    return sceneSearch.status();
}

bool CheckGameFolderOrExplain(const std::wstring& runDirectory, Feedback& player) {
    const std::wstring scene = JoinPath(runDirectory, relative_name::kScene);
    const Status verdict = JudgeGameFolder(FindFileName(scene));
    if (verdict) return true;
    if (verdict.cause() == Cause::PathTooLong) {
        player.ShowMessage(text::GameFolderPathTooLongMessage(scene), text::kNotGameFolder.caption,
                           MB_ICONINFORMATION);
        return false;
    }
    player.ShowMessage(text::kNotGameFolder.text, text::kNotGameFolder.caption, MB_ICONINFORMATION);
    return false;
}

void ProbeGameDirectory(const std::wstring& runDirectory, UserInterface& ui) {
    // The skin comes first so that the OK buttons of the boxes that follow are already drawn in it.
    ui.ApplySkin();
    if (!CheckGameFolderOrExplain(runDirectory, ui)) {
        ui.RequestClose();
        return;
    }
    ui.ShowMessage(text::kTermsNotice.text, text::kTermsNotice.caption, MB_ICONINFORMATION);
    ui.ShowWindow();
}

}  // namespace velmora
