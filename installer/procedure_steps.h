// Runs a procedure's table of steps (procedure_step.h) in one loop: the check before changing
// tests the table's plan, each step reports to the progress strip, and the first failure stops
// the loop and is told with what the steps had changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win_error.h"
#include "installer/archive_listing.h"
#include "installer/change_journal.h"
#include "installer/open_folder.h"
#include "installer/outcome.h"
#include "installer/preflight.h"
#include "installer/procedure_description.h"
#include "installer/procedure_table.h"
#include "installer/progress_meter.h"
#include "installer/user_interface.h"
#include "installer/written_files.h"

namespace velmora {

class ChangeGuard;

class ProcedureSteps {
   public:
    // `shortcuts`: saved by the procedure once it is done. They are no step (a shortcut that
    // cannot be saved stops nothing), but the check before changing tests their length.
    ProcedureSteps(const std::wstring& runDirectory, Procedure procedure, ProcedureTable table,
                   std::vector<std::wstring> shortcuts = {});
    ProcedureSteps(const ProcedureSteps&) = delete;
    ProcedureSteps& operator=(const ProcedureSteps&) = delete;

    // A path in the game folder, of a relative-name constant ("\g00") or of a bare name.
    std::wstring Path(std::wstring_view name) const;

    // What the table's steps will change: the check before changing tests this plan.
    const ChangePlan& plan() const { return plan_; }

    // The check before changing (CheckBeforeChanging), then the table's steps. Refused: the check
    // explained the problem and nothing changed. Stopped: a step failed and the rest were not
    // made; the message said why. Done: every step went through, and the bar showed 100 % before
    // it was hidden; the procedure's own message is still to come. HandedOver: the game folder is
    // closed to the user, who let a copy with administrator rights carry the procedure on.
    // Damaged: the embedded picture archive has an entry the unpack cannot put into g00 exactly;
    // the message said so and nothing changed. The folder is taken from other copies and a
    // log-off held off only while the changes are made (ChangeGuard).
    //
    // Every step's deletes, moves and opens, and the check before changing, wait for a file that
    // another program holds for a moment (RetryWhileHeld): meanwhile the status line names the
    // file and the window keeps answering. Only a hold past HeldFileWaitLimit() stops the step.
    Outcome Run(UserInterface& ui);

   private:
    // One step of the table. Deleting a file that is not there counts as done; a read-only one
    // is deleted all the same.
    Status RunStep(const ProcedureStep& step, ProgressMeter& meter);
    Status Delete(const std::wstring& name, ProgressMeter& meter);
    Status Write(PayloadId id, const std::wstring& name, ProgressMeter& meter);
    Status UnpackPictures(const std::wstring& archiveName, ProgressMeter& meter);
    // After a failed step: removes the procedure's temporary files, lets the folder go and says
    // what stopped it and what the journal holds.
    void Stop(ProcedureStep::Kind step, WinFailure failure, ChangeGuard& guard, ProgressMeter& meter,
              Feedback& ui);
    // Closes the game folder and g00, which the steps change through.
    void CloseFolders();

    std::wstring runDirectory_;
    Procedure procedure_;
    ProcedureTable table_;
    Result<std::vector<ArchiveMember>> listing_;  // the embedded archive's members, listed once
    std::vector<ArchiveMember> pictures_;         // the same, none when it cannot be listed
    ChangePlan plan_;
    // What the steps have changed so far, for the message of a stop, and what they wrote, for
    // the check after writing.
    ChangeJournal journal_;
    WrittenFiles written_;
    // The game folder, held from the check before changing to the end of the run: every change
    // is made through it (and g00 through it), never by a name resolved again.
    OpenFolder game_;
    OpenFolder pictureFolder_;
};

}  // namespace velmora
