// ProcedureSteps: the file steps of the procedures, each kept or stopped on failure.
#include "installer/procedure_steps.h"

#include <zlib.h>

#include <algorithm>

#include "base/owners.h"
#include "installer/archive_listing.h"
#include "installer/file_writer.h"
#include "installer/payload_check.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/temp_file.h"
#include "installer/unpack.h"

namespace velmora {

namespace {

std::wstring BareName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// What the check after writing reads into: one buffer for all files, large enough that all but
// the few largest come in one ReadFile. A larger one was no faster (the time goes to the CRC and
// the copy out of the cache) and adds its size to the install's memory peak.
constexpr size_t kReadBackPiece = 256u << 10;

// Reads a file back for the check after writing: its size and CRC-32, or the reason it could
// not be opened.
Status MeasureFile(const std::wstring& path, std::vector<std::byte>& buffer, uint64_t& size, uint32_t& crc) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Status::LastError(path);
    buffer.resize(kReadBackPiece);
    uLong sum = crc32(0L, Z_NULL, 0);
    size = 0;
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
           read > 0) {
        sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.data()), read);
        size += read;
    }
    crc = static_cast<uint32_t>(sum);
    return Status::Ok();
}

bool HeldByAnother(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// Faults of the archive's own data, as the unpack names them (by the entry, not a disk path).
bool DataFault(DWORD code) { return code == ERROR_CRC || code == ERROR_INVALID_DATA; }

}  // namespace

ProcedureSteps::ProcedureSteps(const std::wstring& runDirectory, UserInterface& ui, int stepCount,
                               const wchar_t* shutdownReason)
    : runDirectory_(runDirectory),
      ui_(ui),
      stepCount_(std::max(stepCount, 1)),
      pictures_(ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes)
                    .value_or(std::vector<ArchiveMember>())),
      shutdownReason_(shutdownReason) {}

ProcedureSteps::~ProcedureSteps() {
    if (shutdownBlocked_) ui_.AllowShutdown();
}

std::wstring ProcedureSteps::PicturePath(const ArchiveMember& member) const {
    return Path(relative_name::kPictures) + L"\\" + member.name;
}

std::wstring ProcedureSteps::Path(const wchar_t* relativeName) const {
    return GamePath(runDirectory_, relativeName);
}

ChangePlan ProcedureSteps::PlanWithPictures() const {
    ChangePlan plan;
    plan.folders = {runDirectory_, Path(relative_name::kPictures)};
    const PayloadEntry archive = PayloadCatalogue::Get(PayloadId::PictureArchive);
    uint64_t largest = archive.bytes.size();
    plan.bytesNeeded = archive.bytes.size();
    for (const ArchiveMember& m : pictures_) {
        if (m.isDirectory) continue;
        plan.pictures.push_back(PicturePath(m));
        plan.bytesNeeded += m.uncompressedSize;
        largest = std::max(largest, m.uncompressedSize);
    }
    // Each file is written beside its target first, so the largest one needs room twice.
    plan.bytesNeeded += largest;
    return plan;
}

bool ProcedureSteps::CheckBeforeChanging(const ChangePlan& plan, const wchar_t* failedCaption,
                                         Procedure procedure) {
    if (!folderLock_.Acquire(runDirectory_)) {
        ui_.ShowMessage(text::kAnotherCopyAtWork, failedCaption, MB_ICONERROR);
        return false;
    }
    ui_.BlockShutdown(shutdownReason_);
    shutdownBlocked_ = true;
    Progress(L"正在检查游戏目录…");
    PreflightResult problem = CheckChangePlan(plan);
    if (problem.ok()) {
        // Files of a run that was killed or cut off: only this program's own name pattern.
        RemoveTemporaryLeftovers(runDirectory_);
        RemoveTemporaryLeftovers(Path(relative_name::kPictures));
        return true;
    }
    ui_.Idle();
    // Administrator rights were no help: all there is to say is the Windows reason.
    const bool elevated = ui_.IsElevated();
    if (problem.obstacle == Obstacle::FolderDenied && elevated) problem.obstacle = Obstacle::FolderFailed;
    const bool mayAskForRights =
        !elevated && (problem.obstacle == Obstacle::FolderDenied || problem.obstacle == Obstacle::AccessDenied);
    if (mayAskForRights && ui_.AskYesNo(text::AdminQuestion(problem), text::kAdminCaption)) {
        if (ui_.RestartAsAdministrator(procedure)) {
            ui_.RequestClose();
            return false;
        }
    }
    ui_.ShowMessage(text::PreflightMessage(problem), failedCaption, MB_ICONERROR);
    return false;
}

bool ProcedureSteps::Delete(const std::wstring& path) {
    if (failed()) return false;
    Progress(L"正在删除 " + BareName(path) + L"…");
    // A file the procedure wrote and now removes is no longer one to check.
    std::erase_if(written_, [&](const Written& w) { return w.path == path; });
    if (::DeleteFileW(path.c_str())) return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    return Fail({path, code});
}

bool ProcedureSteps::Write(PayloadId id, const wchar_t* relativeName) {
    if (failed()) return false;
    const std::wstring path = Path(relativeName);
    Progress(text::WritingStatus(BareName(path)));
    const PayloadEntry entry = PayloadCatalogue::Get(id);
    const Status written = WriteFileBytes(path, {entry.bytes});
    if (!written) return Fail(written.failure());
    const std::wstring_view name(relativeName);
    if (name != relative_name::kInstallArchive && name != relative_name::kUninstallArchive)
        changedGameFiles_ = true;
    written_.push_back({path, entry.bytes.size(), Crc32Of(entry.bytes), false});
    return true;
}

bool ProcedureSteps::UnpackPictures(const wchar_t* archiveRelativeName) {
    if (failed()) return false;
    const int total = static_cast<int>(pictures_.size());
    Progress(text::UnpackingStatus(0, total));
    const UnpackResult result = UnpackArchive(
        Path(archiveRelativeName), Path(relative_name::kPictures),
        [&](int percent) { Progress(text::UnpackingStatus((percent * total + 50) / 100, total), percent); });
    if (result.code != UnpackCode::Done) {
        WinFailure f = result.failure;
        if (f.path.empty()) f.path = Path(archiveRelativeName);
        if (f.code == 0) f.code = ERROR_INVALID_DATA;
        const bool entryDamaged = DataFault(f.code) && f.path != Path(archiveRelativeName);
        return Fail(std::move(f), entryDamaged ? Fault::DamagedArchive : Fault::Step);
    }
    changedGameFiles_ = true;
    // The unpack ends quietly at an entry whose header is damaged; the read-back then finds
    // the pictures from there on missing or old, and blames the archive, not the disk.
    const size_t reached = static_cast<size_t>(std::max(result.entriesDone, 0));
    if (reached < pictures_.size()) damagedEntry_ = pictures_[reached].name;
    for (size_t i = 0; i < pictures_.size(); ++i) {
        const ArchiveMember& m = pictures_[i];
        if (!m.isDirectory) written_.push_back({PicturePath(m), m.uncompressedSize, m.crc32, i >= reached});
    }
    return true;
}

void ProcedureSteps::Pause(int milliseconds) {
    if (failed()) return;
    ui_.Pause(milliseconds);
}

bool ProcedureSteps::CheckWrittenFiles() {
    if (failed()) return false;
    Progress(L"正在检查写入的文件…");
    std::vector<std::byte> buffer;
    // Pictures the unpack never reached come first: a damaged entry explains them, and any
    // other difference found then as well.
    for (bool unreached : {true, false}) {
        for (const Written& w : written_) {
            if (w.unreached != unreached) continue;
            uint64_t size = 0;
            uint32_t crc = 0;
            const Status measured = MeasureFile(w.path, buffer, size, crc);
            if (measured && size == w.size && crc == w.crc32) continue;
            if (w.unreached) return Fail({damagedEntry_, ERROR_INVALID_DATA}, Fault::DamagedArchive);
            if (!measured && HeldByAnother(measured.failure().code)) {
                holder_ = ProgramHoldingFile(w.path);
                return Fail(measured.failure(), Fault::Held);
            }
            if (!measured) return Fail({w.path, ERROR_FILE_NOT_FOUND}, Fault::Vanished);
            return Fail({w.path, ERROR_FILE_CORRUPT}, Fault::Changed);
        }
    }
    return true;
}

void ProcedureSteps::Done() { ui_.Idle(); }

void ProcedureSteps::ReportFailure(const wchar_t* archiveRelativeName, const wchar_t* caption,
                                   const std::wstring& stoppedMessage) {
    // The temporary archive copy is of no use to anybody once the procedure has stopped.
    ::DeleteFileW(Path(archiveRelativeName).c_str());
    std::wstring message;
    switch (fault_) {
        case Fault::Step: message = stoppedMessage; break;
        case Fault::DamagedArchive:
            message = text::DamagedArchiveMessage(failure_.path, failure_.code);
            break;
        case Fault::Held: message = text::FileHeldMessage(failure_.path, failure_.code, holder_); break;
        case Fault::Vanished: message = text::FileTakenMessage(failure_.path, failure_.code, true); break;
        case Fault::Changed: message = text::FileTakenMessage(failure_.path, failure_.code, false); break;
    }
    ui_.ShowMessage(message, caption, MB_ICONERROR);
}

void ProcedureSteps::Progress(const std::wstring& status, int partPercent) {
    // A step's first report starts it; later reports of the same step add its share done.
    if (partPercent == 0) ++stepsDone_;
    ui_.ShowProgress(status, std::min(100, ((stepsDone_ - 1) * 100 + partPercent) / stepCount_));
}

bool ProcedureSteps::Fail(WinFailure failure, Fault fault) {
    failure_ = std::move(failure);
    fault_ = fault;
    if (failure_.code == 0) failure_.code = ERROR_GEN_FAILURE;
    return false;
}

}  // namespace velmora
