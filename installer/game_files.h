// Which Scene.pck and Gameexe.dat the game folder holds now: the game's own, the translated ones
// or others, and whether the launcher is there. Read from the folder, never from what a run meant
// to do, so a stop's message says what the player will really start.
#pragma once

#include <windows.h>

#include <string>

namespace velmora {

enum class GameFileState { Own, Translated, Other, Missing, Unreadable };

struct GameFilesState {
    GameFileState scene = GameFileState::Missing;
    GameFileState config = GameFileState::Missing;
    // mirelo_chs.exe is in the folder: by it the uninstall knows the translation is installed.
    bool launcher = false;
    // Why a file is Unreadable: the Windows code of the failed open or read.
    DWORD sceneCode = 0;
    DWORD configCode = 0;
};

// Compares each file's size and CRC-32 with the program's copies of the game's own file and of
// the translated one. A file that is there but cannot be read (another program holds it without
// read sharing, its rights refuse reading) is Unreadable, with the reason: it is no other file.
GameFilesState ReadGameFiles(const std::wstring& runDirectory);

}  // namespace velmora
