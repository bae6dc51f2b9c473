// Start-up: from CreateProcessW to the first message box, for the installer and minimal programs.
#pragma once

#include <string>

#include "bench/harness.h"
#include "bench/scratch.h"

namespace velmora::bench {

// The main row compares the installer with minimalBox; `parts` adds the box built with the
// installer's manifest ("<minimalBox>_manifest.exe") and with all its resources
// ("<minimalBox>_resources.exe"), to show what each part of the program file costs.
void AddStartUpRow(ScratchRoot& scratch, const std::wstring& installer, const std::wstring& minimalBox,
                   Table& main, Table& parts);

}  // namespace velmora::bench
