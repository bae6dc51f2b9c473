// InstallTranslation: checks the game folder, then writes the translation step by step.
#include "installer/install.h"

#include "installer/payload_check.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"
#include "installer/shortcut.h"

namespace velmora {

namespace {

constexpr int kInstallSteps = 11;

ChangePlan InstallPlan(const ProcedureSteps& steps) {
    ChangePlan plan = steps.PlanWithPictures();
    plan.deleted = {steps.Path(relative_name::kRegistration)};
    plan.replaced = {steps.Path(relative_name::kInstallArchive), steps.Path(relative_name::kLauncher),
                     steps.Path(relative_name::kScene),          steps.Path(relative_name::kSupportLibrary),
                     steps.Path(relative_name::kConfig),         steps.Path(relative_name::kSupportSettings)};
    for (PayloadId id :
         {PayloadId::TranslatedExecutable, PayloadId::TranslatedScene, PayloadId::SupportLibrary,
          PayloadId::TranslatedConfig, PayloadId::SupportSettings, PayloadId::PictureArchive})
        plan.bytesNeeded += PayloadCatalogue::Get(id).bytes.size();
    return plan;
}

void SaveDesktopShortcut(const ProcedureSteps& steps, UserInterface& ui) {
    const std::wstring launcher = steps.Path(relative_name::kLauncher);
    const std::wstring link = ui.DesktopDirectory() + L"Velmora";
    const Status saved = CreateShortcut(link, {.target = launcher,
                                               .description = L"Quillet汉化组",
                                               .workingDirectory = steps.Path(relative_name::kRoot)});
    if (!saved) {
        ui.ShowMessage(text::ShortcutFailedMessage(ShortcutFileName(link), saved.failure().code, launcher),
                       text::kShortcutFailedCaption, MB_ICONERROR);
    }
}

}  // namespace

Outcome InstallTranslation(const std::wstring& runDirectory, UserInterface& ui) {
    if (!PayloadIntact(
            {PayloadId::PictureArchive, PayloadId::TranslatedExecutable, PayloadId::TranslatedScene,
             PayloadId::SupportLibrary, PayloadId::TranslatedConfig, PayloadId::SupportSettings},
            ui))
        return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, ui, kInstallSteps, text::kInstallingShutdownReason);
    if (!steps.CheckBeforeChanging(InstallPlan(steps), text::kInstallFailedCaption, Procedure::Install)) {
        steps.Done();
        return Outcome::Refused;
    }

    steps.Delete(steps.Path(relative_name::kRegistration));
    steps.Write(PayloadId::PictureArchive, relative_name::kInstallArchive);
    steps.Pause(2000);
    steps.Write(PayloadId::TranslatedExecutable, relative_name::kLauncher);
    steps.Write(PayloadId::TranslatedScene, relative_name::kScene);
    steps.Write(PayloadId::SupportLibrary, relative_name::kSupportLibrary);
    steps.Write(PayloadId::TranslatedConfig, relative_name::kConfig);
    steps.UnpackPictures(relative_name::kInstallArchive);
    steps.Write(PayloadId::SupportSettings, relative_name::kSupportSettings);
    steps.CheckWrittenFiles();
    steps.Done();

    if (steps.failed()) {
        const WinFailure& f = steps.failure();
        steps.ReportFailure(relative_name::kInstallArchive, text::kInstallFailedCaption,
                            text::InstallStoppedMessage(f.path, f.code, steps.changedGameFiles()));
        return Outcome::Stopped;
    }
    ui.ShowMessage(text::kInstallDone, text::kInstallDoneCaption, MB_ICONINFORMATION);
    ::DeleteFileW(steps.Path(relative_name::kInstallArchive).c_str());
    // The translation is in place either way: a missing shortcut is reported but is no failure.
    SaveDesktopShortcut(steps, ui);
    return Outcome::Done;
}

}  // namespace velmora
