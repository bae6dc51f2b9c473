// A procedure as data: one step of the install's or the uninstall's table, which one loop runs
// (ProcedureSteps) and from which the plan, the progress and the tests read the same steps.
#pragma once

#include <string>
#include <vector>

#include "payload/catalogue.h"

namespace velmora {

struct ProcedureStep {
    enum class Kind {
        Delete,  // removes `file` whatever its attributes; a file that is not there counts as done
        Write,   // writes `payload` as `file`
        Unpack,  // unpacks the archive copy `file` into g00
        Pause,   // waits `milliseconds`, the window answering
        Check,   // reads every file written so far back and compares size and CRC-32
    };
    Kind kind;
    std::wstring file;  // in the game folder: a relative-name constant ("\reg.ini") or a bare name
    PayloadId payload = PayloadId::PictureArchive;
    int milliseconds = 0;
};
using ProcedureTable = std::vector<ProcedureStep>;

}  // namespace velmora
