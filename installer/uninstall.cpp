// UninstallTranslation: takes the translation out and puts the game's own files back.
#include "installer/uninstall.h"

#include "installer/procedure_description.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"

namespace velmora {

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui) {
    const ProcedureDescription& uninstall = Describe(Procedure::Uninstall);
    const InstalledNames names = FindInstalledNames(runDirectory);
    if (names.launcher.empty()) {
        ui.ShowMessage(text::kNotInstalled.text, text::kNotInstalled.caption, MB_ICONINFORMATION);
        return Outcome::NotInstalled;
    }
    const ProcedureTable table = uninstall.table(names);
    if (!PayloadIntact(table, ui)) return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, uninstall.procedure, table);
    // An uninstall saves no shortcut: a restart needs no desktop folder.
    const Outcome outcome = steps.Run(ui);
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(uninstall.done.text, uninstall.done.caption, MB_ICONINFORMATION);
    return Outcome::Done;
}

}  // namespace velmora
