// The steps the install and uninstall are made of. Each step reports to the user's status line,
// and once one fails the rest do nothing, so a procedure reads as its plain list of steps and
// stops at the first failure with that failure kept for its message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/win_error.h"
#include "installer/archive_listing.h"
#include "installer/preflight.h"
#include "installer/user_interface.h"
#include "payload/catalogue.h"

namespace velmora {

class ProcedureSteps {
   public:
    ProcedureSteps(const std::wstring& runDirectory, UserInterface& ui, int stepCount);

    std::wstring Path(const wchar_t* relativeName) const;

    // The plan of a procedure that writes the picture archive into g00, with the pictures'
    // target names taken from the embedded archive.
    ChangePlan PlanWithPictures() const;
    // Runs the check before the first change; on a problem explains it (offering a restart with
    // administrator rights that carries on with `procedure` when the folder is closed to a user
    // who does not have them) and returns false.
    bool CheckBeforeChanging(const ChangePlan& plan, const wchar_t* failedCaption, Procedure procedure);

    // Deleting a file that is not there counts as done.
    bool Delete(const std::wstring& path);
    bool Write(PayloadId id, const wchar_t* relativeName);
    bool UnpackPictures(const wchar_t* archiveRelativeName);
    void Pause(int milliseconds);
    // Re-reads every file written so far and compares size and CRC-32 with what was written.
    bool CheckWrittenFiles();

    bool failed() const { return !failure_.path.empty() || failure_.code != 0; }
    const WinFailure& failure() const { return failure_; }
    // True once a file of the game itself has been replaced (the temporary archives do not count).
    bool changedGameFiles() const { return changedGameFiles_; }
    // The failing file vanished or changed after it had been written.
    bool failedCheck() const { return failedCheck_; }

    void Done();
    // After a failed step: removes the procedure's temporary archive copy and says what stopped
    // it: the vanished or changed file when the check after writing failed, else stoppedMessage.
    void ReportFailure(const wchar_t* archiveRelativeName, const wchar_t* caption,
                       const std::wstring& stoppedMessage);

   private:
    struct Written {
        std::wstring path;
        uint64_t size;
        uint32_t crc32;
    };
    std::wstring PicturePath(const ArchiveMember& member) const;
    void Progress(const std::wstring& status, int partPercent = 0);
    bool Fail(WinFailure failure);

    std::wstring runDirectory_;
    UserInterface& ui_;
    int stepCount_;
    int stepsDone_ = 0;
    WinFailure failure_;
    bool changedGameFiles_ = false;
    bool failedCheck_ = false;
    std::vector<Written> written_;
    std::vector<ArchiveMember> pictures_;  // the embedded archive's members, listed once
};

}  // namespace velmora
