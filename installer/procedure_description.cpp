// The install's and the uninstall's descriptions: their tables of steps, their words, their switch.
#include "installer/procedure_description.h"

#include "base/path.h"
#include "installer/find_file.h"

namespace velmora {

namespace {

// data2.bin is the picture archive as an uninstall that was stopped left it: the program's own.
ProcedureTable InstallTable(const InstalledNames&) {
    using K = ProcedureStep::Kind;
    return {
        {K::Delete, relative_name::kRegistration},
        {K::Delete, relative_name::kUninstallArchive},
        {K::Write, relative_name::kInstallArchive, PayloadId::PictureArchive},
        {K::Pause, L"", PayloadId::PictureArchive, 2000},
        {K::Write, relative_name::kLauncher, PayloadId::TranslatedExecutable},
        {K::Write, relative_name::kScene, PayloadId::TranslatedScene},
        {K::Write, relative_name::kSupportLibrary, PayloadId::SupportLibrary},
        {K::Write, relative_name::kConfig, PayloadId::TranslatedConfig},
        {K::Unpack, relative_name::kInstallArchive},
        {K::Write, relative_name::kSupportSettings, PayloadId::SupportSettings},
        {K::Check},
    };
}

// The game's own scene archive and configuration replace the translated ones in one move each.
// The launcher (by which a later run knows the translation is installed) and the xp3 go last,
// once everything else is done and checked: a run that stops anywhere before can simply be made
// again, and that run removes data2.bin too.
ProcedureTable UninstallTable(const InstalledNames& found) {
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
    if (!found.xp3.empty()) table.push_back({K::Delete, found.xp3});
    table.push_back({K::Delete, found.launcher});
    return table;
}

constexpr ProcedureDescription kInstall = {
    .procedure = Procedure::Install,
    .button = text::kInstallButton,
    .commandSwitch = L"install",
    .restartArguments = L"/install /noshortcut",
    .table = InstallTable,
    .archiveCopy = relative_name::kInstallArchive,
    .shutdownReason = text::kInstallingShutdownReason,
    .failedCaption = text::kInstallFailedCaption,
    .notFinished = text::kInstallNotFinished,
    .done = text::kInstallDone,
};

constexpr ProcedureDescription kUninstall = {
    .procedure = Procedure::Uninstall,
    .button = text::kUninstallButton,
    .commandSwitch = L"uninstall",
    .restartArguments = L"/uninstall",
    .table = UninstallTable,
    .archiveCopy = relative_name::kUninstallArchive,
    .shutdownReason = text::kUninstallingShutdownReason,
    .failedCaption = text::kUninstallFailedCaption,
    .notFinished = text::kUninstallNotFinished,
    .done = text::kUninstallDone,
};

}  // namespace

InstalledNames FindInstalledNames(const std::wstring& runDirectory) {
    // A name that cannot be found is "": the uninstall then finds no translation, or no xp3 patch.
    const auto nameOf = [&](const wchar_t* name) {
        const Result<std::wstring> found = FindFileName(JoinPath(runDirectory, name));
        return found ? found.value() : std::wstring();
    };
    return {nameOf(relative_name::kLauncher), nameOf(relative_name::kXp3Patch)};
}

const ProcedureDescription& Describe(Procedure procedure) {
    switch (procedure) {
        case Procedure::Install: return kInstall;
        case Procedure::Uninstall: break;
    }
    return kUninstall;
}

}  // namespace velmora
