// The game's own scene archive and configuration in a test's game folder, as a player's folder
// holds them before any install: the program's copies of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testing {

std::vector<std::byte> OwnScene();
std::vector<std::byte> OwnConfig();
// A folder as the game leaves it: its own Scene.pck and Gameexe.dat (OwnScene, OwnConfig).
void PutTheGamesOwnFiles(const std::wstring& folder);

}  // namespace velmora::testing
