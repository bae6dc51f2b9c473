// The game's own files, from the program's payload catalogue.
#include "tests/unit/own_files.h"

#include "payload/catalogue.h"
#include "tests/support/game_folder.h"

namespace velmora::testing {

namespace {
// Copies the catalogue entry into a vector of its own, so a caller may alter or keep the bytes
// without touching the catalogue's.
std::vector<std::byte> EntryBytes(PayloadId id) {
    const auto bytes = PayloadCatalogue::Get(id).bytes;
    return {bytes.begin(), bytes.end()};
}
}  // namespace

std::vector<std::byte> OwnScene() { return EntryBytes(PayloadId::StockScene); }
std::vector<std::byte> OwnConfig() { return EntryBytes(PayloadId::StockConfig); }

// The names are appended with their own backslash, so `folder` comes without one at its end.
void PutTheGamesOwnFiles(const std::wstring& folder) {
    support::WriteBytes(folder + L"\\Scene.pck", OwnScene());
    support::WriteBytes(folder + L"\\Gameexe.dat", OwnConfig());
}

}  // namespace velmora::testing
