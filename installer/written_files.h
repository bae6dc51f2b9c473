// The check after writing: every file a procedure wrote is read back and compared with what was
// written, so a file that another program changed, locked or removed meanwhile is found before
// the procedure says it is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/win_error.h"
#include "installer/progress_meter.h"

namespace velmora {

class WrittenFiles {
   public:
    // A file written, with its size and CRC-32 as written.
    void Add(std::wstring path, uint64_t size, uint32_t crc32);
    // A file the procedure wrote and now removes is no longer one to check.
    void Forget(const std::wstring& path);

    // Reads each file back (ReadBackFiles); one that failed to read is read again while another
    // program may hold it (RetryWhileHeld), the wait shown on the meter. The first file that is
    // not as written fails the check, with why: not there (NotFound), still held by another
    // program past the wait (Held, the holder named when Windows can), other bytes (Changed), or
    // the Windows reason it could not be read.
    Status Check(ProgressMeter& meter) const;

   private:
    struct Written {
        std::wstring path;
        uint64_t size;
        uint32_t crc32;
    };
    std::vector<Written> files_;
};

}  // namespace velmora
