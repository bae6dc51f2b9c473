// ProcedureSteps: the file steps of the procedures, each kept or stopped on failure.
#include "installer/procedure_steps.h"

#include <algorithm>

#include "base/owners.h"
#include "base/path.h"
#include "installer/archive_listing.h"
#include "installer/disk_door.h"
#include "installer/file_writer.h"
#include "installer/game_files.h"
#include "installer/payload_check.h"
#include "installer/procedure_texts.h"
#include "installer/read_back.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"
#include "installer/unpack.h"

namespace velmora {

namespace {

// What a log-off or shutdown is told while the procedure runs, the caption of its failure
// messages and the temporary copy of the picture archive it writes.
const wchar_t* ShutdownReason(Procedure p) {
    return p == Procedure::Install ? text::kInstallingShutdownReason : text::kUninstallingShutdownReason;
}
const wchar_t* FailedCaption(Procedure p) {
    return p == Procedure::Install ? text::kInstallFailedCaption : text::kUninstallFailedCaption;
}
const wchar_t* TemporaryArchive(Procedure p) {
    return p == Procedure::Install ? relative_name::kInstallArchive : relative_name::kUninstallArchive;
}

}  // namespace

ProcedureSteps::ProcedureSteps(const std::wstring& runDirectory, Procedure procedure, ProcedureTable table,
                               std::vector<std::wstring> shortcuts)
    : runDirectory_(runDirectory),
      procedure_(procedure),
      table_(std::move(table)),
      listing_(ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes, L"data.bin")),
      pictures_(listing_ ? listing_.value() : std::vector<ArchiveMember>()),
      plan_(PlanOf(table_, runDirectory_, pictures_, std::move(shortcuts))) {
    for (const ProcedureStep& step : table_)
        if (step.kind != ProcedureStep::Kind::Pause) ++stepCount_;
}

void ProcedureSteps::EndChanges() {
    if (shutdownBlocked_) ui_->AllowShutdown();
    shutdownBlocked_ = false;
    pictureFolder_ = OpenFolder();
    game_ = OpenFolder();
    folderLock_.Release();
}

std::wstring ProcedureSteps::PicturePath(const ArchiveMember& member) const {
    return JoinPath(Path(relative_name::kPictures), member.name);
}

std::wstring ProcedureSteps::Path(std::wstring_view name) const { return JoinPath(runDirectory_, name); }

Outcome ProcedureSteps::Run(UserInterface& ui) {
    ui_ = &ui;
    // Checked before anything changes: an entry the unpack cannot put into g00 exactly would
    // otherwise stop the run after the game's files were replaced.
    const Status unpackable = listing_ ? FirstUnpackableMember(pictures_) : listing_.status();
    if (!unpackable) {
        ui_->ShowMessage(text::DamagedArchiveMessage(unpackable.failure().path, unpackable.failure().code),
                         FailedCaption(procedure_), MB_ICONERROR);
        return Outcome::Damaged;
    }
    if (!CheckBeforeChanging()) {
        ui_->HideProgress();
        return handedOver_ ? Outcome::HandedOver : Outcome::Refused;
    }
    for (const ProcedureStep& step : table_) {
        if (step.kind != ProcedureStep::Kind::Pause)
            BeginStep(StepStatus(step, static_cast<int>(pictures_.size())));
        switch (step.kind) {
            case ProcedureStep::Kind::Delete: Delete(step.file); break;
            case ProcedureStep::Kind::Write: Write(step.payload, step.file); break;
            case ProcedureStep::Kind::Unpack: UnpackPictures(step.file); break;
            case ProcedureStep::Kind::Pause: Pause(step.milliseconds); break;
            case ProcedureStep::Kind::Check: CheckWrittenFiles(); break;
        }
        if (failed()) break;
    }
    if (failed()) {
        ReportFailure();
        return Outcome::Stopped;
    }
    ui_->ShowProgress(status_, 100);
    ui_->HideProgress();
    EndChanges();
    return Outcome::Done;
}

bool ProcedureSteps::CheckBeforeChanging() {
    const wchar_t* failedCaption = FailedCaption(procedure_);
    const Status lock = folderLock_.Acquire(runDirectory_);
    // Nothing can be changed in a folder that takes no new file (Denied): the check says so (and
    // offers administrator rights).
    if (lock.cause() == Cause::Busy) {
        ui_->ShowMessage(text::AnotherCopyAtWorkMessage(), failedCaption, MB_ICONERROR);
        return false;
    }
    if (!lock && lock.cause() != Cause::Denied) {
        // Not knowing whether another copy is at work is refused like one at work: nothing
        // has been changed yet, and the reason is told.
        ui_->ShowMessage(text::FolderLockFailedMessage(lock.failure()), failedCaption, MB_ICONERROR);
        return false;
    }
    ui_->BlockShutdown(ShutdownReason(procedure_));
    shutdownBlocked_ = true;
    BeginStep(text::kCheckingFolderStatus);
    // The game folder that cannot be opened fails the check as a folder, for whatever reason.
    const Status opened = OpenFolder::Open(runDirectory_, game_);
    const Status problem = !opened ? Status::Failed(opened.failure().path, opened.failure().code)
                                   : CheckChangePlan(plan_, Waiting());
    EndWait();
    // A folder that refused the lock file and then took the check's: this copy cannot make sure
    // that it is alone there.
    if (problem && !lock) {
        ui_->HideProgress();
        EndChanges();
        ui_->ShowMessage(text::FolderLockFailedMessage(lock.failure()), failedCaption, MB_ICONERROR);
        return false;
    }
    if (problem) {
        // Files of a run that was killed or cut off: only this program's own name pattern.
        (void)RemoveTemporaryLeftovers(game_);
        OpenFolder pictures;
        if (game_.OpenChild(BareName(relative_name::kPictures), false, pictures))
            (void)RemoveTemporaryLeftovers(pictures);
        return true;
    }
    ui_->HideProgress();
    // Nothing was changed: the folder is free again before the boxes, and before a copy with
    // administrator rights starts and wants it.
    EndChanges();
    // A copy with administrator rights is neither asked nor advised to get them; the others only
    // where the game folder itself is closed to the user (MayRestartElevated).
    const bool elevated = ui_->IsElevated();
    const bool mayAskForRights = !elevated && MayRestartElevated(problem, plan_);
    if (mayAskForRights && ui_->AskYesNo(text::AdminQuestion(problem.failure()), text::kAdminCaption)) {
        if (ui_->RestartAsAdministrator(procedure_)) {
            handedOver_ = true;
            ui_->RequestClose();
            return false;
        }
    }
    ui_->ShowMessage(text::PreflightMessage(problem, plan_, elevated), failedCaption, MB_ICONERROR);
    return false;
}

// ============================================================================================
// The steps
// ============================================================================================

void ProcedureSteps::Delete(const std::wstring& name) {
    step_ = ProcedureStep::Kind::Delete;
    const std::wstring path = Path(name);
    // A file the procedure wrote and now removes is no longer one to check.
    std::erase_if(written_, [&](const Written& w) { return w.path == path; });
    bool existed = false;
    const Status removed = RemoveFile(game_, BareName(path), Waiting(), &existed);
    EndWait();
    if (!removed) return Fail(removed.failure());
    if (existed) journal_.Deleted(std::wstring(BareName(path)));
}

void ProcedureSteps::Write(PayloadId id, const std::wstring& name) {
    step_ = ProcedureStep::Kind::Write;
    const std::wstring path = Path(name);
    const std::wstring bare(BareName(path));
    const PayloadEntry entry = PayloadCatalogue::Get(id);
    bool replaced = false;
    const Status written = WriteFileBytes(game_, bare, {entry.bytes}, Waiting(), &replaced);
    EndWait();
    if (!written) return Fail(written.failure());
    journal_.Written(bare, replaced);
    // The archive copy is written for the player to see, and deleted again; nothing reads it back
    // (the pictures come from the embedded bytes), so it is no file of the check either.
    if (id != PayloadId::PictureArchive) written_.push_back({path, entry.bytes.size(), Crc32Of(entry.bytes)});
}

void ProcedureSteps::UnpackPictures(const std::wstring& archiveName) {
    step_ = ProcedureStep::Kind::Unpack;
    // The pictures come from the embedded archive itself, the bytes the check before changing
    // listed; the copy written as data.bin is never read back.
    const std::wstring archive = Path(archiveName);
    if (Status entered = game_.OpenChild(BareName(relative_name::kPictures), true, pictureFolder_); !entered)
        return Fail(entered.failure());
    const int total = static_cast<int>(pictures_.size());
    // Each report comes once an entry is in place: pictures in place are a change to tell of,
    // also when the unpack stopped after them.
    bool inPlace = false;
    const Status unpacked = UnpackArchive(
        PayloadCatalogue::Get(PayloadId::PictureArchive).bytes, archive, pictureFolder_,
        [&](int percent) {
            inPlace = true;
            ShowStepShare(text::UnpackingStatus((percent * total + 50) / 100, total), percent);
        },
        Waiting());
    EndWait();
    if (inPlace) journal_.Written(text::kPicturesChange);
    if (!unpacked) {
        WinFailure f = unpacked.failure();
        if (f.code == 0) f.code = ERROR_INVALID_DATA;
        if (f.path.empty()) f.path = archive;
        return Fail(std::move(f));
    }
    for (const ArchiveMember& m : pictures_) {
        if (!m.isDirectory) written_.push_back({PicturePath(m), m.uncompressedSize, m.crc32});
    }
}

void ProcedureSteps::CheckWrittenFiles() {
    step_ = ProcedureStep::Kind::Check;
    std::vector<std::wstring> paths;
    for (const Written& w : written_) paths.push_back(w.path);
    std::vector<Result<FileSum>> readings = ReadBackFiles(paths);
    // A file that failed to read is read again here, while its failure may be another program
    // that opened or locked it meanwhile; the reading that stays failed carries its wait and cause.
    for (size_t i = 0; i < readings.size(); ++i) {
        if (readings[i]) continue;
        const Status again = RetryWhileHeld(
            [&] {
                readings[i] = ReadBackFiles({paths[i]}, 1).front();
                return readings[i].status();
            },
            Waiting(), true);
        if (!again) readings[i] = again;
        EndWait();
    }
    for (size_t i = 0; i < written_.size(); ++i) {
        const Written& w = written_[i];
        const Result<FileSum>& r = readings[i];
        if (r && r->size == w.size && r->crc32 == w.crc32) continue;
        // The real reason is kept: "vanished" only for a file that is not there (cause NotFound).
        if (!r) return Fail(r.failure());
        return Fail({w.path, ERROR_FILE_CORRUPT, 0, Cause::Changed});
    }
}

void ProcedureSteps::ReportFailure() {
    // The temporary archive copy is of no use to anybody once the procedure has stopped; one
    // that cannot be removed is told of as left behind.
    const std::wstring archive = Path(TemporaryArchive(procedure_));
    bool existed = false;
    const Status removed = RemoveFile(game_, BareName(archive), Waiting(), &existed);
    EndWait();
    const std::wstring bare(BareName(archive));
    if (!removed)
        journal_.LeftBehind(bare);
    else if (existed)
        journal_.Deleted(bare);
    // A temporary file that a failed write or unpack could not remove (its folder was made
    // read-only meanwhile: Wine answers the delete and keeps the file) is tried once more, and
    // told of as left behind when it stays; so is the folder lock's file, once it is let go.
    for (const std::wstring& name : RemoveTemporaryLeftovers(game_)) journal_.LeftBehind(name);
    if (pictureFolder_.Handle())
        for (const std::wstring& name : RemoveTemporaryLeftovers(pictureFolder_))
            journal_.LeftBehind(JoinPath(BareName(relative_name::kPictures), name));
    ui_->HideProgress();
    EndChanges();
    if (!NothingAt(Path(kFolderLockFile))) journal_.LeftBehind(kFolderLockFile);
    text::StopReport stop{procedure_, step_, failure_, journal_, ReadGameFiles(runDirectory_)};
    ui_->ShowMessage(text::StopMessage(stop), FailedCaption(procedure_), MB_ICONERROR);
}

void ProcedureSteps::Pause(int milliseconds) {
    // No step of the bar: the share stays, and the status line says that the program waits
    // rather than naming the step before it as if it were still at work.
    status_ = text::PauseStatus(milliseconds);
    ui_->ShowProgress(status_, percent_);
    ui_->Pause(milliseconds);
}

void ProcedureSteps::BeginStep(const std::wstring& status) {
    ++stepsDone_;
    ShowStepShare(status, 0);
}

void ProcedureSteps::ShowStepShare(const std::wstring& status, int percent) {
    status_ = status;
    waitingFor_.clear();
    percent_ = std::min(100, ((stepsDone_ - 1) * 100 + percent) / stepCount_);
    ui_->ShowProgress(status, percent_);
}

void ProcedureSteps::WaitForHeldFile(const std::wstring& path, int milliseconds) {
    if (waitingFor_ != path)
        ui_->ShowProgress(text::WaitingForFileStatus(std::wstring(BareName(path))), percent_);
    waitingFor_ = path;
    ui_->WaitWhileHeld(milliseconds);
}

void ProcedureSteps::EndWait() {
    if (waitingFor_.empty()) return;
    waitingFor_.clear();
    ui_->ShowProgress(status_, percent_);
}

void ProcedureSteps::Fail(WinFailure failure) {
    failure_ = std::move(failure);
    if (failure_.code == 0) failure_.code = ERROR_GEN_FAILURE;
}

}  // namespace velmora
