// WrittenFiles: the files a procedure wrote, read back at its check after writing.
#include "installer/written_files.h"

#include <algorithm>

#include "base/path.h"
#include "installer/held_file.h"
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
    std::vector<Result<FileSum>> readings = ReadBackFiles(paths);
    // A file that failed to read is read again here, while its failure may be another program
    // that opened or locked it meanwhile; the reading that stays failed carries its wait and cause.
    for (size_t i = 0; i < readings.size(); ++i) {
        if (readings[i] || !MayBeHeld(readings[i].failure(), true)) continue;
        const Status again = RetryWhileHeld(
            [&] {
                readings[i] = ReadBackFiles({paths[i]}, 1).front();
                return readings[i].status();
            },
            meter.Waiting(), true);
        if (!again) readings[i] = again;
        meter.EndWait();
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        const Written& w = files_[i];
        const Result<FileSum>& r = readings[i];
        if (r && r->size == w.size && r->crc32 == w.crc32) continue;
        // The real reason is kept: "vanished" only for a file that is not there (cause NotFound).
        if (!r) return r.status();
        return Status::Failed(w.path, ERROR_FILE_CORRUPT, Cause::Changed);
    }
    return Status::Ok();
}

}  // namespace velmora
