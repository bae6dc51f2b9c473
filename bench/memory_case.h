// Size and memory: the program's own share of its file, and what an install adds to its memory.
#pragma once

#include <string>

#include "bench/harness.h"
#include "bench/scratch.h"

namespace velmora::bench {

void AddSizeAndMemoryRows(ScratchRoot& scratch, const std::wstring& installer, Table& main);

// The child's side: one install into the game folder prepared in `root`, with the process's
// private memory before it and at its peak written to root\memory.txt. Returns the exit code.
int RunInstallChild(const std::wstring& root);

inline constexpr wchar_t kInstallChildSwitch[] = L"--install-child";

}  // namespace velmora::bench
