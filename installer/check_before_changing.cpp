// CheckBeforeChanging: the lock, the log-off block, the plan's check and the administrator offer.
#include "installer/check_before_changing.h"

#include "base/path.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"

namespace velmora {

namespace {

// The plan's check in the game folder, opened and held for the changes to come. A game folder
// that cannot be opened fails the check as a folder, for whatever reason.
Status CheckPlan(const ChangeCheck& check, ProgressMeter& meter, OpenFolder& game) {
    Result<OpenFolder> opened = OpenFolder::Open(check.runDirectory);
    if (opened) game = std::move(opened).value();
    const Status problem = !opened ? Status::Failed(opened.failure().path, opened.failure().code)
                                   : CheckChangePlan(check.plan, meter.Waiting());
    meter.EndWait();
    return problem;
}

// Files of a run that was killed or cut off: only this program's own name pattern, and only in
// the game folder and in g00 (never elsewhere).
void SweepLeftovers(const OpenFolder& game) {
    (void)RemoveTemporaryLeftovers(game);
    if (const Result<OpenFolder> pictures = game.OpenChild(BareName(relative_name::kPictures), false))
        (void)RemoveTemporaryLeftovers(*pictures);
}

}  // namespace

std::optional<Outcome> CheckBeforeChanging(const ChangeCheck& check, ChangeGuard& guard, ProgressMeter& meter,
                                           UserInterface& ui, OpenFolder& game) {
    // A refusal is told in the procedure's failure box, and the strip goes.
    const auto refuse = [&](const std::wstring& message) {
        ui.ShowMessage(message, check.procedure.failedCaption, MB_ICONERROR);
        meter.Hide();
        return Outcome::Refused;
    };
    const Status lock = guard.Lock(check.runDirectory);
    // Another copy at work, or not knowing whether one is, is refused: nothing has been changed
    // yet, and the reason is told. A folder that takes no new file (Denied) goes on to the check,
    // which says that nothing can be changed there (and offers administrator rights).
    if (lock.cause() == Cause::Busy) return refuse(text::AnotherCopyAtWorkMessage());
    if (!lock && lock.cause() != Cause::Denied) return refuse(text::FolderLockFailedMessage(lock.failure()));
    guard.HoldOffLogOff();
    meter.BeginStep(text::kCheckingFolderStatus);
    const Status problem = CheckPlan(check, meter, game);
    if (problem && lock) {
        SweepLeftovers(game);
        return std::nullopt;
    }
    meter.Hide();
    // Nothing was changed: the folder is free again before the boxes, and before a copy with
    // administrator rights starts and wants it.
    game = OpenFolder();
    guard.Release();
    // A folder that refused the lock file and then took the check's: this copy cannot make sure
    // that it is alone there.
    if (problem) return refuse(text::FolderLockFailedMessage(lock.failure()));
    // A copy with administrator rights is neither asked nor advised to get them; the others only
    // where the game folder itself is closed to the user (MayRestartElevated).
    const bool elevated = ui.IsElevated();
    const bool mayAskForRights = !elevated && MayRestartElevated(problem, check.plan);
    if (mayAskForRights && ui.AskYesNo(text::AdminQuestion(problem.failure()), text::kAdminCaption)) {
        if (ui.RestartAsAdministrator(check.procedure.procedure)) {
            ui.RequestClose();
            meter.Hide();
            return Outcome::HandedOver;
        }
    }
    return refuse(text::PreflightMessage(problem, check.plan, elevated));
}

}  // namespace velmora
