// Which Scene.pck and Gameexe.dat the game folder holds now: the game's own, the translated ones
// or others. Read from the folder, never from what a run meant to do, so a stop's message says
// what the player will really start.
#pragma once

#include <string>

namespace velmora {

enum class GameFileState { Own, Translated, Other, Missing };

struct GameFilesState {
    GameFileState scene = GameFileState::Missing;
    GameFileState config = GameFileState::Missing;
};

// Compares each file's size and CRC-32 with the program's copies of the game's own file and of
// the translated one. A file that cannot be read counts as another one.
GameFilesState ReadGameFiles(const std::wstring& runDirectory);

}  // namespace velmora
