// InstallTranslation: checks the game folder, then writes the translation step by step.
#include "installer/install.h"

#include "installer/payload_check.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"
#include "installer/shortcut.h"
#include "installer/temp_file.h"

namespace velmora {

namespace {

// The desktop shortcut's file.
std::wstring ShortcutFile(const std::wstring& desktop) {
    return ShortcutFileName(desktop + text::kShortcutName);
}

// data2.bin is the picture archive as an uninstall that was stopped left it: the program's own.
void InstallSteps(ProcedureSteps& steps) {
    steps.Delete(relative_name::kRegistration);
    steps.Delete(relative_name::kUninstallArchive);
    steps.Write(PayloadId::PictureArchive, relative_name::kInstallArchive);
    steps.Pause(2000);
    steps.Write(PayloadId::TranslatedExecutable, relative_name::kLauncher);
    steps.Write(PayloadId::TranslatedScene, relative_name::kScene);
    steps.Write(PayloadId::SupportLibrary, relative_name::kSupportLibrary);
    steps.Write(PayloadId::TranslatedConfig, relative_name::kConfig);
    steps.UnpackPictures(relative_name::kInstallArchive);
    steps.Write(PayloadId::SupportSettings, relative_name::kSupportSettings);
    steps.CheckWrittenFiles();
}

void SaveDesktopShortcut(const ProcedureSteps& steps, const std::wstring& desktop, UserInterface& ui) {
    const std::wstring launcher = steps.Path(relative_name::kLauncher);
    const std::wstring link = ShortcutFile(desktop);
    // A temporary file of a run killed while it saved the shortcut.
    if (!desktop.empty()) RemoveTemporaryLeftovers(desktop);
    const Status saved = CreateShortcut(link, {.target = launcher,
                                               .description = text::kShortcutDescription,
                                               .workingDirectory = steps.Path(relative_name::kRoot)});
    if (!saved) {
        ui.ShowMessage(text::ShortcutFailedMessage(link, saved.failure().code, launcher),
                       text::kShortcutFailedCaption, MB_ICONERROR);
    }
}

// The shortcut the install saves on the desktop once its steps are done; none without a desktop.
std::vector<std::wstring> DesktopShortcuts(const std::wstring& desktop) {
    if (desktop.empty()) return {};
    return {ShortcutFile(desktop)};
}

}  // namespace

ChangePlan InstallPlan(const std::wstring& runDirectory, const std::wstring& desktop) {
    return ProcedureSteps(runDirectory, Procedure::Install, InstallSteps, DesktopShortcuts(desktop)).plan();
}

Outcome InstallTranslation(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui) {
    if (!PayloadIntact(
            {PayloadId::PictureArchive, PayloadId::TranslatedExecutable, PayloadId::TranslatedScene,
             PayloadId::SupportLibrary, PayloadId::TranslatedConfig, PayloadId::SupportSettings},
            ui))
        return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, Procedure::Install, InstallSteps, DesktopShortcuts(desktop));
    const Outcome outcome = steps.Run(ui, desktop);
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(text::kInstallDone.text, text::kInstallDone.caption, MB_ICONINFORMATION);
    ::DeleteFileW(steps.Path(relative_name::kInstallArchive).c_str());
    // The translation is in place either way: a missing shortcut is reported but is no failure.
    SaveDesktopShortcut(steps, desktop, ui);
    return Outcome::Done;
}

}  // namespace velmora
