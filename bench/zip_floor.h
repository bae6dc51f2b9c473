// The floor of unpacking: each entry inflated straight into memory and written in one piece.
#pragma once

#include <string>

#include "bench/scratch.h"

namespace velmora::bench {

// Reads the archive file whole, creates targetFolder (its parent must exist) and writes each
// entry's bytes into a fresh file there. With the default style there is no temporary file, no
// move, no flush and no CRC check; `style` and `checkCrc` add those back for experiments.
bool UnpackFloor(const std::wstring& archivePath, const std::wstring& targetFolder,
                 const WriteStyle& style = {}, bool checkCrc = false);

}  // namespace velmora::bench
