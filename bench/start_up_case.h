// Start-up: from CreateProcessW to the first message box, for the installer and minimal programs.
#pragma once

#include <string>

#include "bench/harness.h"
#include "bench/scratch.h"

namespace velmora::bench {

// The main row compares the installer with minimalBox; `parts` adds the box built with the
// installer's DLLs, its manifest and all its resources ("<minimalBox>_manifest.exe" and so on),
// to show what each part of the program file costs, and the installer's start-up copied with
// stamps (velmora_start_up_copy.exe beside minimalBox), whose parts go into `steps`.
void AddStartUpRow(ScratchRoot& scratch, const std::wstring& installer, const std::wstring& minimalBox,
                   Table& main, Table& parts, Table& steps);

}  // namespace velmora::bench
