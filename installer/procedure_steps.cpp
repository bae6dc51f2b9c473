// ProcedureSteps: the file steps of the procedures, each kept or stopped on failure.
#include "installer/procedure_steps.h"

#include <zlib.h>

#include <algorithm>

#include "base/owners.h"
#include "installer/archive_listing.h"
#include "installer/file_writer.h"
#include "installer/procedure_texts.h"
#include "installer/run_directory.h"
#include "installer/unpack.h"

namespace velmora {

namespace {

std::wstring BareName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

uint32_t Crc32Of(std::span<const std::byte> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a 32-bit length: feed a large entry in slices.
    while (!bytes.empty()) {
        const size_t slice = std::min<size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(slice));
        bytes = bytes.subspan(slice);
    }
    return static_cast<uint32_t>(crc);
}

// What the check after writing reads into: one buffer for all files, large enough that all but
// the few largest come in one ReadFile. A larger one was no faster (the time goes to the CRC and
// the copy out of the cache) and adds its size to the install's memory peak.
constexpr size_t kReadBackPiece = 256u << 10;

// Reads a file back for the check after writing: its size and CRC-32, or false when it is gone.
bool MeasureFile(const std::wstring& path, std::vector<std::byte>& buffer, uint64_t& size, uint32_t& crc) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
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
    return true;
}

}  // namespace

ProcedureSteps::ProcedureSteps(const std::wstring& runDirectory, UserInterface& ui, int stepCount)
    : runDirectory_(runDirectory),
      ui_(ui),
      stepCount_(std::max(stepCount, 1)),
      pictures_(ListArchive(PayloadCatalogue::Get(PayloadId::PictureArchive).bytes)
                    .value_or(std::vector<ArchiveMember>())) {}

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

bool ProcedureSteps::CheckBeforeChanging(const ChangePlan& plan, const wchar_t* failedCaption) {
    Progress(L"正在检查游戏目录…");
    const PreflightResult problem = CheckChangePlan(plan);
    if (problem.ok()) return true;
    ui_.Idle();
    if (problem.obstacle == Obstacle::FolderDenied &&
        ui_.AskYesNo(text::AdminQuestion(problem.path), text::kAdminCaption)) {
        if (ui_.RestartAsAdministrator()) {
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
    written_.push_back({path, entry.bytes.size(), Crc32Of(entry.bytes)});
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
        return Fail(std::move(f));
    }
    changedGameFiles_ = true;
    for (const ArchiveMember& m : pictures_)
        if (!m.isDirectory) written_.push_back({PicturePath(m), m.uncompressedSize, m.crc32});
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
    for (const Written& w : written_) {
        uint64_t size = 0;
        uint32_t crc = 0;
        if (!MeasureFile(w.path, buffer, size, crc)) {
            failedCheck_ = true;
            return Fail({w.path, ERROR_FILE_NOT_FOUND});
        }
        if (size != w.size || crc != w.crc32) {
            failedCheck_ = true;
            return Fail({w.path, ERROR_FILE_CORRUPT});
        }
    }
    return true;
}

void ProcedureSteps::Done() { ui_.Idle(); }

void ProcedureSteps::ReportFailure(const wchar_t* archiveRelativeName, const wchar_t* caption,
                                   const std::wstring& stoppedMessage) {
    // The temporary archive copy is of no use to anybody once the procedure has stopped.
    ::DeleteFileW(Path(archiveRelativeName).c_str());
    ui_.ShowMessage(failedCheck_
                        ? text::FileTakenMessage(failure_.path, failure_.code == ERROR_FILE_NOT_FOUND)
                        : stoppedMessage,
                    caption, MB_ICONERROR);
}

void ProcedureSteps::Progress(const std::wstring& status, int partPercent) {
    // A step's first report starts it; later reports of the same step add its share done.
    if (partPercent == 0) ++stepsDone_;
    ui_.ShowProgress(status, std::min(100, ((stepsDone_ - 1) * 100 + partPercent) / stepCount_));
}

bool ProcedureSteps::Fail(WinFailure failure) {
    failure_ = std::move(failure);
    if (failure_.code == 0) failure_.code = ERROR_GEN_FAILURE;
    return false;
}

}  // namespace velmora
