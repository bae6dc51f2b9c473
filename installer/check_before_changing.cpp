// CheckBeforeChanging: the lock, the log-off block, the plan's check and the administrator offer.
#include "installer/check_before_changing.h"

#include "base/path.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"

namespace velmora {

namespace {

// The plan's check in the game folder, opened and held for the changes to come.
PreflightResult CheckPlan(const ChangeCheck& check, ProgressMeter& meter, OpenFolder& game) {
    PreflightResult problem;
    if (Status opened = OpenFolder::Open(check.runDirectory, game); !opened)
        problem = {Obstacle::FolderFailed, opened.failure().path, opened.failure().code};
    else
        problem = CheckChangePlan(check.plan, meter.Waiting());
    meter.EndWait();
    return problem;
}

// Files of a run that was killed or cut off: only this program's own name pattern, and only in
// the game folder and in g00 (never elsewhere).
void SweepLeftovers(const OpenFolder& game) {
    (void)RemoveTemporaryLeftovers(game);
    OpenFolder pictures;
    if (game.OpenChild(BareName(relative_name::kPictures), false, pictures))
        (void)RemoveTemporaryLeftovers(pictures);
}

}  // namespace

std::optional<Outcome> CheckBeforeChanging(const ChangeCheck& check, ChangeGuard& guard, ProgressMeter& meter,
                                           UserInterface& ui, OpenFolder& game) {
    const FolderLock::State lock = guard.Lock(check.runDirectory);
    switch (lock) {
        case FolderLock::State::Held: break;
        // Nothing can be changed in a folder that takes no new file: the check says so (and
        // offers administrator rights).
        case FolderLock::State::Closed: break;
        case FolderLock::State::Busy:
            ui.ShowMessage(text::AnotherCopyAtWorkMessage(), check.procedure.failedCaption, MB_ICONERROR);
            meter.Hide();
            return Outcome::Refused;
        case FolderLock::State::Failed: {
            // Not knowing whether another copy is at work is refused like one at work: nothing
            // has been changed yet, and the reason is told.
            PreflightResult problem{Obstacle::LockFailed, guard.lockFailure().path, guard.lockFailure().code};
            ui.ShowMessage(text::PreflightMessage(problem), check.procedure.failedCaption, MB_ICONERROR);
            meter.Hide();
            return Outcome::Refused;
        }
    }
    guard.HoldOffLogOff();
    meter.BeginStep(text::kCheckingFolderStatus);
    PreflightResult problem = CheckPlan(check, meter, game);
    // A folder that refused the lock file and then took the check's: this copy cannot make sure
    // that it is alone there.
    if (problem.ok() && lock == FolderLock::State::Closed)
        problem = {Obstacle::LockFailed, JoinPath(check.runDirectory, kFolderLockFile), ERROR_ACCESS_DENIED};
    if (problem.ok()) {
        SweepLeftovers(game);
        return std::nullopt;
    }
    meter.Hide();
    // Nothing was changed: the folder is free again before the boxes, and before a copy with
    // administrator rights starts and wants it.
    game = OpenFolder();
    guard.Release();
    // A copy with administrator rights is neither asked nor advised to get them; the others only
    // where the game folder itself is closed to the user (MayRestartElevated).
    const bool elevated = ui.IsElevated();
    const bool mayAskForRights = !elevated && MayRestartElevated(problem);
    if (mayAskForRights && ui.AskYesNo(text::AdminQuestion(problem), text::kAdminCaption)) {
        if (ui.RestartAsAdministrator(check.procedure.procedure)) {
            ui.RequestClose();
            meter.Hide();
            return Outcome::HandedOver;
        }
    }
    ui.ShowMessage(text::PreflightMessage(problem, elevated), check.procedure.failedCaption, MB_ICONERROR);
    meter.Hide();
    return Outcome::Refused;
}

}  // namespace velmora
