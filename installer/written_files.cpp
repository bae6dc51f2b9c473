// WrittenFiles: the files a procedure wrote, read back at its check after writing.
#include "installer/written_files.h"

#include <algorithm>

#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/held_file.h"
#include "installer/preflight.h"
#include "installer/read_back.h"

namespace velmora {

void WrittenFiles::Add(std::wstring path, uint64_t size, uint32_t crc32) {
    files_.push_back({std::move(path), size, crc32});
}

void WrittenFiles::Forget(const std::wstring& path) {
    std::erase_if(files_, [&](const Written& w) { return w.path == path; });
}

Status WrittenFiles::Check(ProgressMeter& meter) const {
    std::vector<std::wstring> paths;
    for (const Written& w : files_) paths.push_back(w.path);
    std::vector<FileReading> readings = ReadBackFiles(paths);
    for (size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].result || !MayBeHeld(readings[i].result.failure().code, true)) continue;
        const Status again = RetryWhileHeld(
            [&] {
                readings[i] = ReadBackFiles({paths[i]}, 1).front();
                return readings[i].result;
            },
            meter.Waiting(), true);
        if (!again) readings[i].result = again;  // with its wait
        meter.EndWait();
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        const Written& w = files_[i];
        const FileReading& r = readings[i];
        if (r.result && r.size == w.size && r.crc32 == w.crc32) continue;
        if (r.result) return Status::Failed(w.path, ERROR_FILE_CORRUPT, Cause::Changed);
        // The real reason is kept: "vanished" only for a file that is not there.
        WinFailure f = r.result.failure();
        if (IsNotFound(f.code)) {
            f.cause = Cause::NotFound;
            return Status::Failed(std::move(f));
        }
        f.holder = ProgramHoldingFile(w.path);
        const bool held = MayBeHeld(f.code, false) || f.heldMs > 0 || !f.holder.empty();
        f.cause = held ? Cause::Held : Cause::Windows;
        return Status::Failed(std::move(f));
    }
    return Status::Ok();
}

}  // namespace velmora
