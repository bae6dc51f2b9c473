// The steps the install and uninstall are made of. Each step reports to the user's status line,
// and once one fails the rest do nothing, so a procedure reads as its plain list of steps and
// stops at the first failure with that failure kept for its message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win_error.h"
#include "installer/archive_listing.h"
#include "installer/folder_lock.h"
#include "installer/held_file.h"
#include "installer/preflight.h"
#include "installer/procedure_texts.h"
#include "installer/user_interface.h"
#include "payload/catalogue.h"

namespace velmora {

class ProcedureSteps {
   public:
    // The changes of a procedure: its list of steps, called on these steps.
    using StepList = std::function<void(ProcedureSteps&)>;

    // The list is walked once without doing anything, to count its steps: the check before
    // changing and each step that reports give the bar its equal shares.
    ProcedureSteps(const std::wstring& runDirectory, UserInterface& ui, Procedure procedure,
                   StepList changes);
    ProcedureSteps(const ProcedureSteps&) = delete;
    ProcedureSteps& operator=(const ProcedureSteps&) = delete;
    // Lets a log-off or shutdown go ahead again and gives up the folder.
    ~ProcedureSteps();

    // A path in the game folder, of a relative-name constant ("\g00") or of a bare name.
    std::wstring Path(std::wstring_view name) const;

    // The plan of a procedure that writes the picture archive into g00, with the pictures'
    // target names taken from the embedded archive.
    ChangePlan PlanWithPictures() const;
    // The check before changing, then the list of changes. Refused: the check explained the
    // problem and nothing changed. Stopped: a step failed and the rest were not made; the message
    // said why. Done: every step went through, and the bar showed 100 % before it was hidden; the
    // procedure's own message is still to come. `desktop` is passed on to a restart with
    // administrator rights.
    Outcome Run(const ChangePlan& plan, const std::wstring& desktop);

    // The steps a list is made of. Once one has failed, the rest do nothing.
    // Deleting a file that is not there counts as done; a read-only one is deleted all the same.
    void Delete(std::wstring_view name);
    void Write(PayloadId id, const wchar_t* relativeName);
    void UnpackPictures(const wchar_t* archiveRelativeName);
    void Pause(int milliseconds);
    // Re-reads every file written so far and compares size and CRC-32 with what was written.
    void CheckWrittenFiles();

    // Every step's deletes, moves and opens, and the check before changing, wait for a file that
    // another program holds for a moment (RetryWhileHeld): meanwhile the status line names the
    // file and the window keeps answering. Only a hold past kHeldFileWaitLimit stops the step.

   private:
    // What a failure is, where the message must say more than the file and the reason.
    enum class Fault { Step, DamagedArchive, Held, Vanished, Unreadable, Changed };
    struct Written {
        std::wstring path;
        uint64_t size;
        uint32_t crc32;
    };
    std::wstring PicturePath(const ArchiveMember& member) const;
    // Takes the folder from other copies of the program and holds off a log-off or shutdown,
    // then runs the check before the first change; on a problem explains it (offering a restart
    // with administrator rights that carries on with the procedure when the folder or a file is
    // closed to a user who does not have them) and returns false. Once the check passed, removes
    // the temporary files earlier runs left in the game folder and in g00.
    bool CheckBeforeChanging(const ChangePlan& plan, const std::wstring& desktop);
    // After a failed step: removes the procedure's temporary archive copy and says what stopped
    // it: a damaged picture archive, or a file held, vanished or changed when the check after
    // writing failed, else that the procedure stopped at the file.
    void ReportFailure();
    bool failed() const { return !failure_.path.empty() || failure_.code != 0; }
    // True when a step is to do nothing: while the list is counted (then it counts), or after a failure.
    bool Skipped();
    void Progress(const std::wstring& status, int partPercent = 0);
    void Fail(WinFailure failure, Fault fault = Fault::Step);
    // A step's failure after its waits: one that is still a hold names the holder, when known.
    void FailStep(WinFailure failure);
    // The wait between two tries of a held file, on this thread; EndWait puts the step's own
    // status line back once the file is let go.
    void WaitForHeldFile(const std::wstring& path, int milliseconds);
    void EndWait();
    HeldFileWait Waiting() {
        return [this](const std::wstring& path, int milliseconds) { WaitForHeldFile(path, milliseconds); };
    }

    std::wstring runDirectory_;
    UserInterface& ui_;
    Procedure procedure_;
    StepList changes_;
    bool counting_ = false;
    int stepCount_ = 1;  // the check before changing, and the list's steps once counted
    int stepsDone_ = 0;
    std::wstring status_;       // the last status line shown
    int percent_ = 0;           // and the share done shown with it
    std::wstring waitingFor_;   // the held file the status line names instead of status_, or ""
    bool heldTooLong_ = false;  // Fault::Step: the file was still held once the waits were used up
    WinFailure failure_;
    // What the steps have changed so far, and the step at work, for the message of a stop.
    text::StopReport::Step step_ = text::StopReport::Step::Write;
    std::vector<std::wstring> deletedNames_;
    std::vector<std::wstring> writtenNames_;
    bool gameFilesReplaced_ = false;  // a file the uninstall gives back was replaced
    Fault fault_ = Fault::Step;
    std::wstring holder_;  // Fault::Held: the program holding the file, when known
    std::vector<Written> written_;
    std::vector<ArchiveMember> pictures_;  // the embedded archive's members, listed once
    bool shutdownBlocked_ = false;
    FolderLock folderLock_;
};

}  // namespace velmora
