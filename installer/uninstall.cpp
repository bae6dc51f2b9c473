// UninstallTranslation: takes the translation out and puts the game's own files back.
#include "installer/uninstall.h"

#include "installer/find_file.h"
#include "installer/payload_check.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"

namespace velmora {

namespace {

constexpr int kUninstallSteps = 12;

ChangePlan UninstallPlan(const ProcedureSteps& steps, const FoundNames& found) {
    ChangePlan plan = steps.PlanWithPictures();
    plan.deleted = {steps.Path(relative_name::kInstallArchive), steps.Path(relative_name::kSupportLibrary),
                    steps.Path((L"\\" + found.executable).c_str())};
    if (!found.xp3.empty()) plan.deleted.push_back(steps.Path((L"\\" + found.xp3).c_str()));
    plan.replaced = {steps.Path(relative_name::kScene), steps.Path(relative_name::kConfig),
                     steps.Path(relative_name::kUninstallArchive)};
    for (PayloadId id : {PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive})
        plan.bytesNeeded += PayloadCatalogue::Get(id).bytes.size();
    return plan;
}

}  // namespace

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui, FoundNames& found) {
    ProcedureSteps steps(runDirectory, ui, kUninstallSteps, text::kUninstallingShutdownReason);
    found.executable = FindFileName(steps.Path(relative_name::kLauncher));
    found.xp3 = FindFileName(steps.Path(relative_name::kXp3Patch));
    if (found.executable.empty()) {
        ui.ShowMessage(text::kNotInstalled, text::kNotInstalledCaption, MB_ICONINFORMATION);
        return Outcome::NotInstalled;
    }
    if (!PayloadIntact({PayloadId::StockScene, PayloadId::StockConfig, PayloadId::PictureArchive}, ui))
        return Outcome::Damaged;
    if (!steps.CheckBeforeChanging(UninstallPlan(steps, found), text::kUninstallFailedCaption,
                                   Procedure::Uninstall)) {
        steps.Done();
        return Outcome::Refused;
    }

    // The game's own scene archive and configuration replace the translated ones in one move
    // each. The launcher (by which a later run knows the translation is installed) and the xp3
    // go last, once everything else is done and checked: a run that stops anywhere before can
    // simply be made again, and that run removes data2.bin too.
    steps.Delete(steps.Path(relative_name::kInstallArchive));
    steps.Delete(steps.Path(relative_name::kSupportLibrary));
    steps.Write(PayloadId::StockScene, relative_name::kScene);
    steps.Write(PayloadId::StockConfig, relative_name::kConfig);
    steps.Write(PayloadId::PictureArchive, relative_name::kUninstallArchive);
    steps.Pause(1000);
    steps.UnpackPictures(relative_name::kUninstallArchive);
    steps.Pause(5000);
    steps.Delete(steps.Path(relative_name::kUninstallArchive));
    steps.CheckWrittenFiles();
    if (!found.xp3.empty()) steps.Delete(steps.Path((L"\\" + found.xp3).c_str()));
    steps.Delete(steps.Path((L"\\" + found.executable).c_str()));
    steps.Done();

    if (steps.failed()) {
        const WinFailure& f = steps.failure();
        steps.ReportFailure(relative_name::kUninstallArchive, text::kUninstallFailedCaption,
                            text::UninstallStoppedMessage(f.path, f.code));
        return Outcome::Stopped;
    }
    ui.ShowMessage(text::kUninstallDone, text::kUninstallDoneCaption, MB_ICONINFORMATION);
    return Outcome::Done;
}

}  // namespace velmora
