// Runs a procedure's table of steps (procedure_table.h) in one loop: the check before changing
// tests the table's plan, each step reports to the user's status line, and the first failure
// stops the loop with that failure kept for its message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/win_error.h"
#include "installer/archive_listing.h"
#include "installer/change_journal.h"
#include "installer/folder_lock.h"
#include "installer/held_file.h"
#include "installer/open_folder.h"
#include "installer/preflight.h"
#include "installer/procedure_table.h"
#include "installer/procedure_texts.h"
#include "installer/user_interface.h"
#include "payload/catalogue.h"

namespace velmora {

class ProcedureSteps {
   public:
    // `shortcuts`: saved by the procedure once it is done. They are no step (a shortcut that
    // cannot be saved stops nothing), but the check before changing tests their length.
    ProcedureSteps(const std::wstring& runDirectory, Procedure procedure, ProcedureTable table,
                   std::vector<std::wstring> shortcuts = {});
    ProcedureSteps(const ProcedureSteps&) = delete;
    ProcedureSteps& operator=(const ProcedureSteps&) = delete;
    ~ProcedureSteps() { EndChanges(); }

    // A path in the game folder, of a relative-name constant ("\g00") or of a bare name.
    std::wstring Path(std::wstring_view name) const;

    // What the table's steps will change: the check before changing tests this plan.
    const ChangePlan& plan() const { return plan_; }

    // The check before changing, then the table's steps. Refused: the check explained the
    // problem and nothing changed. Stopped: a step failed and the rest were not made; the message
    // said why. Done: every step went through, and the bar showed 100 % before it was hidden; the
    // procedure's own message is still to come. HandedOver: the game folder is closed to the user,
    // who let a copy with administrator rights carry the procedure on. The folder is taken from
    // other copies and a log-off held off only
    // while the changes are made: both are let go before any box that ends the run and before a
    // restart with administrator rights. Damaged: the embedded picture archive has an entry the
    // unpack cannot put into g00 exactly; the message said so and nothing changed.
    Outcome Run(UserInterface& ui);

    // Every step's deletes, moves and opens, and the check before changing, wait for a file that
    // another program holds for a moment (RetryWhileHeld): meanwhile the status line names the
    // file and the window keeps answering. Only a hold past HeldFileWaitLimit() stops the step.

   private:
    // The steps. Deleting a file that is not there counts as done; a read-only one is deleted
    // all the same.
    void Delete(const std::wstring& name);
    void Write(PayloadId id, const std::wstring& name);
    void UnpackPictures(const std::wstring& archiveName);
    // One of the table's fixed pauses, the window answering.
    void Pause(int milliseconds);
    // Re-reads every file written so far and compares size and CRC-32 with what was written.
    void CheckWrittenFiles();
    struct Written {
        std::wstring path;
        uint64_t size;
        uint32_t crc32;
    };
    std::wstring PicturePath(const ArchiveMember& member) const;
    // Takes the folder from other copies of the program and holds off a log-off or shutdown,
    // then runs the check before the first change; on a problem explains it (offering a restart
    // with administrator rights that carries on with the procedure when the game folder is
    // closed to a user who does not have them) and returns false. Once the check passed, removes
    // the temporary files earlier runs left in the game folder and in g00 (never elsewhere).
    bool CheckBeforeChanging();
    // After a failed step: removes the procedure's temporary archive copy, lets the folder go and
    // says what stopped it and what the journal holds.
    void ReportFailure();
    // Lets a log-off or shutdown go ahead again and gives up the folder.
    void EndChanges();
    bool failed() const { return !failure_.path.empty() || failure_.code != 0; }
    // A step begins: its status line, and the bar at the start of its share.
    void BeginStep(const std::wstring& status);
    // A part of the step at work is done (0..100 of its share); the step count stays.
    void ShowStepShare(const std::wstring& status, int percent);
    // A step failed: the failure (its cause tells the stop's kind) is kept for the message.
    void Fail(WinFailure failure);
    // The wait between two tries of a held file, on this thread; EndWait puts the step's own
    // status line back once the file is let go.
    void WaitForHeldFile(const std::wstring& path, int milliseconds);
    void EndWait();
    HeldFileWait Waiting() {
        return [this](const std::wstring& path, int milliseconds) { WaitForHeldFile(path, milliseconds); };
    }

    std::wstring runDirectory_;
    UserInterface* ui_ = nullptr;  // the one Run was given
    Procedure procedure_;
    ProcedureTable table_;
    Result<std::vector<ArchiveMember>> listing_;  // the embedded archive's members, listed once
    std::vector<ArchiveMember> pictures_;         // the same, none when it cannot be listed
    ChangePlan plan_;
    int stepCount_ = 1;  // the check before changing, and the table's steps that report
    int stepsDone_ = 0;
    std::wstring status_;      // the last status line shown
    int percent_ = 0;          // and the share done shown with it
    std::wstring waitingFor_;  // the held file the status line names instead of status_, or ""
    WinFailure failure_;
    // What the steps have changed so far, and the step at work, for the message of a stop.
    ProcedureStep::Kind step_ = ProcedureStep::Kind::Write;
    ChangeJournal journal_;
    std::vector<Written> written_;
    bool shutdownBlocked_ = false;
    bool handedOver_ = false;  // a copy with administrator rights carries the procedure on
    FolderLock folderLock_;
    // The game folder, held from the check before changing to the end of the run: every change
    // is made through it (and g00 through it), never by a name resolved again.
    OpenFolder game_;
    OpenFolder pictureFolder_;
};

}  // namespace velmora
