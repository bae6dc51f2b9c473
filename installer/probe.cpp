// ProbeGameDirectory: the gate at start-up that lets the installer run only in the game folder.
#include "installer/probe.h"

#include "installer/find_file.h"
#include "installer/preflight.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/texts.h"
#include "payload/catalogue.h"

namespace velmora {

GameFolderVerdict JudgeGameFolder(size_t scenePathLength, DWORD searchError) {
    if (searchError == ERROR_SUCCESS) return GameFolderVerdict::GameFolder;
    if (scenePathLength > kLongestUsablePath || searchError == ERROR_FILENAME_EXCED_RANGE)
        return GameFolderVerdict::PathTooLong;
    return GameFolderVerdict::NotGameFolder;
}

bool CheckGameFolderOrExplain(const std::wstring& runDirectory, Feedback& player) {
    const std::wstring scene = JoinPath(runDirectory, relative_name::kScene);
    DWORD searchError = ERROR_SUCCESS;
    FindFileName(scene, &searchError);
    switch (JudgeGameFolder(scene.size(), searchError)) {
        case GameFolderVerdict::GameFolder: return true;
        case GameFolderVerdict::PathTooLong:
            player.ShowMessage(text::GameFolderPathTooLongMessage(scene), text::kNotGameFolder.caption,
                               MB_ICONINFORMATION);
            return false;
        case GameFolderVerdict::NotGameFolder: break;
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
