// UninstallTranslation: takes the translation out and puts the game's own files back.
#include "installer/uninstall.h"

#include "base/path.h"
#include "installer/find_file.h"
#include "installer/payload_check.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"

namespace velmora {

namespace {

// The launcher and the xp3 patch as they are spelt on disk; xp3 is "" when there is none.
struct InstalledNames {
    std::wstring launcher;
    std::wstring xp3;
};

// The game's own scene archive and configuration replace the translated ones in one move each.
// The launcher (by which a later run knows the translation is installed) and the xp3 go last,
// once everything else is done and checked: a run that stops anywhere before can simply be made
// again, and that run removes data2.bin too.
void UninstallSteps(ProcedureSteps& steps, const InstalledNames& names) {
    steps.Delete(relative_name::kInstallArchive);
    steps.Delete(relative_name::kSupportLibrary);
    steps.Write(PayloadId::StockScene, relative_name::kScene);
    steps.Write(PayloadId::StockConfig, relative_name::kConfig);
    steps.Write(PayloadId::PictureArchive, relative_name::kUninstallArchive);
    steps.Pause(1000);
    steps.UnpackPictures(relative_name::kUninstallArchive);
    steps.Pause(5000);
    steps.Delete(relative_name::kUninstallArchive);
    steps.CheckWrittenFiles();
    if (!names.xp3.empty()) steps.Delete(names.xp3);
    steps.Delete(names.launcher);
}

// The launcher and the xp3 patch found in the game folder.
InstalledNames FindInstalledNames(const std::wstring& runDirectory) {
    return {FindFileName(JoinPath(runDirectory, relative_name::kLauncher)),
            FindFileName(JoinPath(runDirectory, relative_name::kXp3Patch))};
}

ProcedureSteps UninstallProcedure(const std::wstring& runDirectory, const InstalledNames& names) {
    return ProcedureSteps(runDirectory, Procedure::Uninstall,
                          [names](ProcedureSteps& s) { UninstallSteps(s, names); });
}

}  // namespace

ChangePlan UninstallPlan(const std::wstring& runDirectory) {
    return UninstallProcedure(runDirectory, FindInstalledNames(runDirectory)).plan();
}

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui) {
    const InstalledNames names = FindInstalledNames(runDirectory);
    if (names.launcher.empty()) {
        ui.ShowMessage(text::kNotInstalled.text, text::kNotInstalled.caption, MB_ICONINFORMATION);
        return Outcome::NotInstalled;
    }
    if (!PayloadIntact({PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive}, ui))
        return Outcome::Damaged;
    ProcedureSteps steps = UninstallProcedure(runDirectory, names);
    // An uninstall saves no shortcut: a restart needs no desktop folder.
    const Outcome outcome = steps.Run(ui, L"");
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(text::kUninstallDone.text, text::kUninstallDone.caption, MB_ICONINFORMATION);
    return Outcome::Done;
}

}  // namespace velmora
