// The file-work cases: unpacking, install and uninstall, each against a floor of plain writes.
#pragma once

#include <string>

#include "bench/harness.h"
#include "bench/scratch.h"

namespace velmora::bench {

// A fresh game folder as the player has it before the install: the game's own Scene.pck and
// Gameexe.dat and an empty g00, inside its own run folder that also holds a desktop folder.
struct GameFolder {
    std::wstring root;     // removed as a whole after the run
    std::wstring game;     // root\Velmora
    std::wstring desktop;  // root\Desktop\ (with the backslash, as the shell gives it)
};
// The layout inside a run folder.
GameFolder GameFolderAt(const std::wstring& root);
// A new run folder with that layout and those files.
GameFolder PrepareGameFolder(ScratchRoot& scratch);

// Rows of the main table, plus the details of where the time goes.
void AddUnpackRows(ScratchRoot& scratch, const std::wstring& largeArchive, Table& main, Table& ladder);
// The check after writing, reading an installed game folder's files with 1 to 4 readers.
void AddReadBackRows(ScratchRoot& scratch, Table& readBack);
// `durability`: each procedure's floor against the same floor with every file flushed.
void AddInstallRows(ScratchRoot& scratch, Table& main, Table& steps, Table& durability);
void AddUninstallRows(ScratchRoot& scratch, Table& main, Table& steps, Table& durability);

}  // namespace velmora::bench
