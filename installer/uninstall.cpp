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

ChangePlan UninstallPlan(const ProcedureSteps& steps, const InstalledNames& names) {
    ChangePlan plan = steps.PlanWithPictures();
    plan.deleted = {steps.Path(relative_name::kInstallArchive), steps.Path(relative_name::kSupportLibrary),
                    steps.Path(names.launcher)};
    if (!names.xp3.empty()) plan.deleted.push_back(steps.Path(names.xp3));
    plan.replaced = {steps.Path(relative_name::kScene), steps.Path(relative_name::kConfig),
                     steps.Path(relative_name::kUninstallArchive)};
    for (PayloadId id : {PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive})
        plan.bytesNeeded += PayloadCatalogue::Get(id).bytes.size();
    return plan;
}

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

}  // namespace

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui) {
    const InstalledNames names{FindFileName(GamePath(runDirectory, relative_name::kLauncher)),
                               FindFileName(GamePath(runDirectory, relative_name::kXp3Patch))};
    if (names.launcher.empty()) {
        ui.ShowMessage(text::kNotInstalled.text, text::kNotInstalled.caption, MB_ICONINFORMATION);
        return Outcome::NotInstalled;
    }
    if (!PayloadIntact({PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive}, ui))
        return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, ui, Procedure::Uninstall,
                         [&](ProcedureSteps& s) { UninstallSteps(s, names); });
    // An uninstall saves no shortcut: a restart needs no desktop folder.
    const Outcome outcome = steps.Run(UninstallPlan(steps, names), L"");
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(text::kUninstallDone.text, text::kUninstallDone.caption, MB_ICONINFORMATION);
    return Outcome::Done;
}

}  // namespace velmora
