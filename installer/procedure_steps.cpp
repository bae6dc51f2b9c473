// ProcedureSteps: the table's steps run in order, the first failure stopping the rest.
#include "installer/procedure_steps.h"

#include <algorithm>

#include "base/path.h"
#include "installer/change_guard.h"
#include "installer/check_before_changing.h"
#include "installer/disk_door.h"
#include "installer/file_writer.h"
#include "installer/game_files.h"
#include "installer/payload_check.h"
#include "installer/procedure_description.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"
#include "installer/unpack.h"

namespace velmora {

ProcedureSteps::ProcedureSteps(const std::wstring& runDirectory, Procedure procedure, ProcedureTable table,
                               std::vector<std::wstring> shortcuts)
    : runDirectory_(runDirectory),
      procedure_(procedure),
      table_(std::move(table)),
      listing_(ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes, L"data.bin")),
      pictures_(listing_ ? listing_.value() : std::vector<ArchiveMember>()),
      plan_(PlanOf(table_, runDirectory_, pictures_, std::move(shortcuts))) {}

std::wstring ProcedureSteps::Path(std::wstring_view name) const { return JoinPath(runDirectory_, name); }

Outcome ProcedureSteps::Run(UserInterface& ui) {
    // Checked before anything changes: an entry the unpack cannot put into g00 exactly would
    // otherwise stop the run after the game's files were replaced.
    const Status unpackable = listing_ ? FirstUnpackableMember(pictures_) : listing_.status();
    if (!unpackable) {
        ui.ShowMessage(text::DamagedArchiveMessage(unpackable.failure().path, unpackable.failure().code),
                       Describe(procedure_).failedCaption, MB_ICONERROR);
        return Outcome::Damaged;
    }
    ChangeGuard guard(ui, Describe(procedure_).shutdownReason);
    ProgressMeter meter(ui, StepCountOf(table_));
    if (const std::optional<Outcome> refused =
            CheckBeforeChanging({runDirectory_, Describe(procedure_), plan_}, guard, meter, ui, game_))
        return *refused;
    for (const ProcedureStep& step : table_) {
        if (step.kind != ProcedureStep::Kind::Pause)
            meter.BeginStep(StepStatus(step, static_cast<int>(pictures_.size())));
        Status done = RunStep(step, meter);
        meter.EndWait();
        if (!done) {
            Stop(step.kind, done.failure(), guard, meter, ui);
            return Outcome::Stopped;
        }
    }
    meter.Finish();
    CloseFolders();
    guard.Release();
    return Outcome::Done;
}

Status ProcedureSteps::RunStep(const ProcedureStep& step, ProgressMeter& meter) {
    switch (step.kind) {
        case ProcedureStep::Kind::Delete: return Delete(step.file, meter);
        case ProcedureStep::Kind::Write: return Write(step.payload, step.file, meter);
        case ProcedureStep::Kind::Unpack: return UnpackPictures(step.file, meter);
        case ProcedureStep::Kind::Pause: meter.Pause(step.milliseconds); break;
        case ProcedureStep::Kind::Check: return written_.Check(meter);
    }
    return Status::Ok();
}

void ProcedureSteps::CloseFolders() {
    pictureFolder_ = OpenFolder();
    game_ = OpenFolder();
}

// ============================================================================================
// The steps
// ============================================================================================

Status ProcedureSteps::Delete(const std::wstring& name, ProgressMeter& meter) {
    const std::wstring path = Path(name);
    written_.Forget(path);
    const Result<bool> removed = RemoveFile(game_, BareName(path), meter.Waiting());
    if (removed && *removed) journal_.Deleted(std::wstring(BareName(path)));
    return removed.status();
}

Status ProcedureSteps::Write(PayloadId id, const std::wstring& name, ProgressMeter& meter) {
    const std::wstring path = Path(name);
    const std::wstring bare(BareName(path));
    const PayloadEntry entry = PayloadCatalogue::Get(id);
    const Result<bool> replaced = WriteFileBytes(game_, bare, {entry.bytes}, meter.Waiting());
    if (!replaced) return replaced.status();
    journal_.Written(bare, *replaced);
    // The archive copy is written for the player to see, and deleted again; nothing reads it back
    // (the pictures come from the embedded bytes), so it is no file of the check either.
    if (id != PayloadId::PictureArchive) written_.Add(path, entry.bytes.size(), Crc32Of(entry.bytes));
    return Status::Ok();
}

Status ProcedureSteps::UnpackPictures(const std::wstring& archiveName, ProgressMeter& meter) {
    // The pictures come from the embedded archive itself, the bytes the check before changing
    // listed; the copy written as data.bin is never read back.
    const std::wstring archive = Path(archiveName);
    Result<OpenFolder> entered = game_.OpenChild(BareName(relative_name::kPictures), true);
    if (!entered) return entered.status();
    pictureFolder_ = std::move(entered).value();
    const int total = static_cast<int>(pictures_.size());
    // Each report comes once an entry is in place: pictures in place are a change to tell of,
    // also when the unpack stopped after them.
    bool inPlace = false;
    const Status unpacked = UnpackArchive(
        PayloadCatalogue::Get(PayloadId::PictureArchive).bytes, archive, pictureFolder_,
        [&](int percent) {
            inPlace = true;
            meter.ShowShare(text::UnpackingStatus((percent * total + 50) / 100, total), percent);
        },
        meter.Waiting());
    if (inPlace) journal_.Written(text::kPicturesChange);
    if (!unpacked) {
        WinFailure f = unpacked.failure();
        if (f.code == 0) f.code = ERROR_INVALID_DATA;
        if (f.path.empty()) f.path = archive;
        return Status::Failed(std::move(f));
    }
    const std::wstring folder = Path(relative_name::kPictures);
    for (const ArchiveMember& m : pictures_)
        if (!m.isDirectory) written_.Add(JoinPath(folder, m.name), m.uncompressedSize, m.crc32);
    return Status::Ok();
}

void ProcedureSteps::Stop(ProcedureStep::Kind step, WinFailure failure, ChangeGuard& guard,
                          ProgressMeter& meter, Feedback& ui) {
    if (failure.code == 0) failure.code = ERROR_GEN_FAILURE;
    // The temporary archive copy is of no use to anybody once the procedure has stopped; one
    // that cannot be removed is told of as left behind.
    const std::wstring bare(BareName(Describe(procedure_).archiveCopy));
    const Result<bool> removed = RemoveFile(game_, bare, meter.Waiting());
    meter.EndWait();
    if (!removed)
        journal_.LeftBehind(bare);
    else if (*removed)
        journal_.Deleted(bare);
    // A temporary file that a failed write or unpack could not remove (its folder was made
    // read-only meanwhile: Wine answers the delete and keeps the file) is tried once more, and
    // told of as left behind when it stays; so is the folder lock's file, once it is let go.
    for (const std::wstring& name : RemoveTemporaryLeftovers(game_)) journal_.LeftBehind(name);
    if (pictureFolder_.Handle())
        for (const std::wstring& name : RemoveTemporaryLeftovers(pictureFolder_))
            journal_.LeftBehind(JoinPath(BareName(relative_name::kPictures), name));
    meter.Hide();
    CloseFolders();
    guard.Release();
    if (!NothingAt(Path(kFolderLockFile))) journal_.LeftBehind(kFolderLockFile);
    const text::StopReport stop{procedure_, step, failure, journal_, ReadGameFiles(runDirectory_)};
    ui.ShowMessage(text::StopMessage(stop), Describe(procedure_).failedCaption, MB_ICONERROR);
}

}  // namespace velmora
