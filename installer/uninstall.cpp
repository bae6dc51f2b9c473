// UninstallTranslation: takes the translation out and puts the game's own files back.
#include "installer/uninstall.h"

#include "base/path.h"
#include "installer/find_file.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"

namespace velmora {

namespace {

// The launcher and the xp3 patch as they are spelt on disk; xp3 is "" when there is none.
struct InstalledNames {
    std::wstring launcher;
    std::wstring xp3;
};

// The launcher and the xp3 patch found in the game folder.
InstalledNames FindInstalledNames(const std::wstring& runDirectory) {
    const auto nameOf = [&](const wchar_t* name) {
        const Result<std::wstring> found = FindFileName(JoinPath(runDirectory, name));
        return found ? found.value() : std::wstring();
    };
    return {nameOf(relative_name::kLauncher), nameOf(relative_name::kXp3Patch)};
}

// The game's own scene archive and configuration replace the translated ones in one move each.
// The launcher (by which a later run knows the translation is installed) and the xp3 go last,
// once everything else is done and checked: a run that stops anywhere before can simply be made
// again, and that run removes data2.bin too.
ProcedureTable TableFor(const InstalledNames& names) {
    using K = ProcedureStep::Kind;
    ProcedureTable table = {
        {K::Delete, relative_name::kInstallArchive},
        {K::Delete, relative_name::kSupportLibrary},
        {K::Write, relative_name::kScene, PayloadId::StockScene},
        {K::Write, relative_name::kConfig, PayloadId::StockConfig},
        {K::Write, relative_name::kUninstallArchive, PayloadId::PictureArchive},
        {K::Pause, L"", PayloadId::PictureArchive, 1000},
        {K::Unpack, relative_name::kUninstallArchive},
        {K::Pause, L"", PayloadId::PictureArchive, 5000},
        {K::Delete, relative_name::kUninstallArchive},
        {K::Check},
    };
    if (!names.xp3.empty()) table.push_back({K::Delete, names.xp3});
    table.push_back({K::Delete, names.launcher});
    return table;
}

}  // namespace

ProcedureTable UninstallTable(const std::wstring& launcher, const std::wstring& xp3) {
    return TableFor({launcher, xp3});
}

ChangePlan UninstallPlan(const std::wstring& runDirectory) {
    return ProcedureSteps(runDirectory, Procedure::Uninstall, TableFor(FindInstalledNames(runDirectory)))
        .plan();
}

Outcome UninstallTranslation(const std::wstring& runDirectory, UserInterface& ui) {
    const InstalledNames names = FindInstalledNames(runDirectory);
    if (names.launcher.empty()) {
        ui.ShowMessage(text::kNotInstalled.text, text::kNotInstalled.caption, MB_ICONINFORMATION);
        return Outcome::NotInstalled;
    }
    const ProcedureTable table = TableFor(names);
    if (!PayloadIntact(table, ui)) return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, Procedure::Uninstall, table);
    // An uninstall saves no shortcut: a restart needs no desktop folder.
    const Outcome outcome = steps.Run(ui);
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(text::kUninstallDone.text, text::kUninstallDone.caption, MB_ICONINFORMATION);
    return Outcome::Done;
}

}  // namespace velmora
