// InstallTranslation: checks the game folder, then writes the translation step by step.
#include "installer/install.h"

#include "base/owners.h"
#include "base/path.h"
#include "installer/change_guard.h"
#include "installer/disk_door.h"
#include "installer/procedure_description.h"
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
HeldFileWait WaitingQuietly(Feedback& player) {
    return [&player](const std::wstring&, int milliseconds) { player.Wait(milliseconds); };
}

// The shortcut to the launcher, saved as the user who runs this copy ("" desktop: none).
Status SaveShortcut(const std::wstring& runDirectory, const std::wstring& desktop, Feedback& player) {
    if (desktop.empty()) return Status::Ok();
    return CreateShortcut(ShortcutFile(desktop),
                          {.target = JoinPath(runDirectory, relative_name::kLauncher),
                           .description = text::kShortcutDescription,
                           .workingDirectory = JoinPath(runDirectory, relative_name::kRoot)},
                          WaitingQuietly(player));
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
    const ProcedureDescription& install = Describe(Procedure::Install);
    const std::wstring archive = JoinPath(runDirectory, install.archiveCopy);
    ChangeGuard guard(ui, install.shutdownReason);
    const bool folderHeld = guard.Lock(runDirectory).ok();
    guard.HoldOffLogOff();
    // One that cannot go now (held past the wait, a folder made read-only) is removed by the
    // next run; the translation is in place either way, and the player is told.
    OpenFolder game;
    if (folderHeld) {
        Result<OpenFolder> opened = OpenFolder::Open(runDirectory);
        Status removed = opened.status();
        if (opened) {
            game = std::move(opened).value();
            removed = RemoveFile(game, BareName(archive), WaitingQuietly(ui)).status();
        }
        if (!removed && !NothingAt(archive)) {
            finish.leftBehind.push_back(archive);
            finish.leftBehindCode = removed.failure().code;
        }
    }
    finish.shortcut = SaveShortcut(runDirectory, desktop, ui);
    game = OpenFolder();
    guard.Release();
    // The lock's file goes with its handle, unless the folder no longer lets anything go.
    if (folderHeld && !NothingAt(JoinPath(runDirectory, kFolderLockFile)))
        finish.leftBehind.push_back(JoinPath(runDirectory, kFolderLockFile));
    return finish;
}

// The shortcut's failure, told in its own box.
void TellShortcutFailure(const Status& saved, const std::wstring& launcher, Feedback& player) {
    if (saved) return;
    player.ShowMessage(text::ShortcutFailedMessage(saved.failure(), launcher), text::kShortcutFailedCaption,
                       MB_ICONERROR);
}

// The shortcut the install saves on the desktop once its steps are done; none without a desktop.
std::vector<std::wstring> DesktopShortcuts(const std::wstring& desktop) {
    if (desktop.empty()) return {};
    return {ShortcutFile(desktop)};
}

}  // namespace

Outcome InstallTranslation(const std::wstring& runDirectory, const std::wstring& desktop, UserInterface& ui) {
    const ProcedureDescription& install = Describe(Procedure::Install);
    const ProcedureTable table = install.table({});
    if (!PayloadIntact(table, ui)) return Outcome::Damaged;
    ProcedureSteps steps(runDirectory, install.procedure, table, DesktopShortcuts(desktop));
    const Outcome outcome = steps.Run(ui);
    const std::wstring launcher = steps.Path(relative_name::kLauncher);
    if (outcome == Outcome::HandedOver) {
        // The copy with administrator rights installs without a desktop and says so in its own
        // boxes; the shortcut is this user's, saved as this user once that copy is done.
        if (!desktop.empty() && ui.RestartedCopyDone()) {
            ChangeGuard guard(ui, install.shutdownReason);
            guard.HoldOffLogOff();
            const Status saved = SaveShortcut(runDirectory, desktop, ui);
            guard.Release();
            TellShortcutFailure(saved, launcher, ui);
        }
        return outcome;
    }
    if (outcome != Outcome::Done) return outcome;
    ui.ShowMessage(install.done.text, install.done.caption, MB_ICONINFORMATION);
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
