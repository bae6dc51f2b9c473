// InstallTranslation: checks the game folder, then writes the translation step by step.
#include "installer/install.h"

#include "base/owners.h"
#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/folder_lock.h"
#include "installer/procedure_steps.h"
#include "installer/procedure_texts.h"
#include "installer/shortcut.h"

namespace velmora {

namespace {

// The desktop shortcut's file.
std::wstring ShortcutFile(const std::wstring& desktop) {
    return ShortcutFileName(desktop + text::kShortcutName);
}

// The waits for a held file once the procedure is done: the strip is gone, the window answers.
HeldFileWait WaitingQuietly(UserInterface& ui) {
    return [&ui](const std::wstring&, int milliseconds) { ui.WaitWhileHeld(milliseconds); };
}

// The shortcut to the launcher, saved as the user who runs this copy ("" desktop: none).
Status SaveShortcut(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui) {
    if (desktop.empty()) return Status::Ok();
    return CreateShortcut(ShortcutFile(desktop),
                          {.target = JoinPath(runDirectory, relative_name::kLauncher),
                           .description = text::kShortcutDescription,
                           .workingDirectory = JoinPath(runDirectory, relative_name::kRoot)},
                          WaitingQuietly(ui));
}

// What the install could not finish after the success box: the files of its own it could not
// remove, and the shortcut's failure.
struct Finish {
    std::vector<std::wstring> leftBehind;  // paths
    DWORD leftBehindCode = 0;              // why data.bin could not go, when it is among them
    Status shortcut = Status::Ok();
};

// After the success box: the temporary archive goes and the shortcut is saved, with the folder
// taken from other copies and a log-off held off again for just that long. A copy that took the
// folder meanwhile owns data.bin now (its own run writes and removes it). The files left and the
// shortcut's failure are told once the folder is free again. Nothing on the desktop is swept: a
// folder named there may hold anybody's files, links among them.
Finish FinishInstall(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui) {
    Finish finish;
    const std::wstring archive = JoinPath(runDirectory, relative_name::kInstallArchive);
    FolderLock lock;
    const bool folderHeld = lock.Acquire(runDirectory).ok();
    ui.BlockShutdown(text::kInstallingShutdownReason);
    ScopeExit allow([&] { ui.AllowShutdown(); });
    // One that cannot go now (held past the wait, a folder made read-only) is removed by the
    // next run; the translation is in place either way, and the player is told.
    OpenFolder game;
    if (folderHeld) {
        Status removed = OpenFolder::Open(runDirectory, game);
        if (removed) removed = RemoveFile(game, BareName(relative_name::kInstallArchive), WaitingQuietly(ui));
        if (!removed && !NothingAt(archive)) {
            finish.leftBehind.push_back(archive);
            finish.leftBehindCode = removed.failure().code;
        }
    }
    finish.shortcut = SaveShortcut(runDirectory, desktop, ui);
    game = OpenFolder();
    lock.Release();
    // The lock's file goes with its handle, unless the folder no longer lets anything go.
    if (folderHeld && !NothingAt(JoinPath(runDirectory, kFolderLockFile)))
        finish.leftBehind.push_back(JoinPath(runDirectory, kFolderLockFile));
    return finish;
}

// The shortcut's failure, told in its own box.
void TellShortcutFailure(const Status& saved, const std::wstring& launcher, UserInterface& ui) {
    if (saved) return;
    ui.ShowMessage(text::ShortcutFailedMessage(saved.failure(), launcher), text::kShortcutFailedCaption,
                   MB_ICONERROR);
}

// The shortcut the install saves on the desktop once its steps are done; none without a desktop.
std::vector<std::wstring> DesktopShortcuts(const std::wstring& desktop) {
    if (desktop.empty()) return {};
    return {ShortcutFile(desktop)};
}

}  // namespace

// data2.bin is the picture archive as an uninstall that was stopped left it: the program's own.
ProcedureTable InstallTable() {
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

ChangePlan InstallPlan(const std::wstring& runDirectory, const std::wstring& desktop) {
    return ProcedureSteps(runDirectory, Procedure::Install, InstallTable(), DesktopShortcuts(desktop)).plan();
}

Outcome InstallTranslation(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui) {
    const ProcedureTable table = InstallTable();
    if (!PayloadIntact(table, ui)) return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, Procedure::Install, table, DesktopShortcuts(desktop));
    const Outcome outcome = steps.Run(ui);
    const std::wstring launcher = steps.Path(relative_name::kLauncher);
    if (outcome == Outcome::HandedOver) {
        // The copy with administrator rights installs without a desktop and says so in its own
        // boxes; the shortcut is this user's, saved as this user once that copy is done.
        if (!desktop.empty() && ui.RestartedCopyDone()) {
            ui.BlockShutdown(text::kInstallingShutdownReason);
            const Status saved = SaveShortcut(runDirectory, desktop, ui);
            ui.AllowShutdown();
            TellShortcutFailure(saved, launcher, ui);
        }
        return outcome;
    }
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(text::kInstallDone.text, text::kInstallDone.caption, MB_ICONINFORMATION);
    // The translation is in place either way: a file left or a missing shortcut is reported but
    // is no failure.
    const Finish finish = FinishInstall(runDirectory, desktop, ui);
    if (!finish.leftBehind.empty())
        ui.ShowMessage(text::LeftBehindAfterInstallMessage(finish.leftBehind, finish.leftBehindCode),
                       text::kLeftBehindCaption, MB_ICONERROR);
    TellShortcutFailure(finish.shortcut, launcher, ui);
    return Outcome::Done;
}

}  // namespace velmora
