// ReadGameFiles: the folder's Scene.pck and Gameexe.dat against the program's copies of both.
#include "installer/game_files.h"

#include <tuple>
#include <utility>

#include "base/path.h"
#include "installer/disk_door.h"
#include "installer/find_file.h"
#include "installer/payload_check.h"
#include "installer/read_back.h"
#include "installer/run_directory.h"
#include "payload/catalogue.h"

namespace velmora {

namespace {

bool Same(const FileSum& reading, PayloadId id) {
    const PayloadEntry entry = PayloadCatalogue::Get(id);
    return reading.size == entry.bytes.size() && reading.crc32 == Crc32Of(entry.bytes);
}

// The file's state, and for an Unreadable one the code of the failed open or read (0 otherwise).
std::pair<GameFileState, DWORD> StateOf(const Result<FileSum>& reading, const std::wstring& path,
                                        PayloadId own, PayloadId translated) {
    if (!reading) {
        if (NothingAt(path)) return {GameFileState::Missing, 0};
        return {GameFileState::Unreadable, reading.failure().code};
    }
    if (Same(*reading, own)) return {GameFileState::Own, 0};
    if (Same(*reading, translated)) return {GameFileState::Translated, 0};
    return {GameFileState::Other, 0};
}

}  // namespace

GameFilesState ReadGameFiles(const std::wstring& runDirectory) {
    const std::wstring scene = JoinPath(runDirectory, relative_name::kScene);
    const std::wstring config = JoinPath(runDirectory, relative_name::kConfig);
    const std::vector<Result<FileSum>> readings = ReadBackFiles({scene, config});
    GameFilesState state;
    std::tie(state.scene, state.sceneCode) =
        StateOf(readings[0], scene, PayloadId::StockScene, PayloadId::TranslatedScene);
    std::tie(state.config, state.configCode) =
        StateOf(readings[1], config, PayloadId::StockConfig, PayloadId::TranslatedConfig);
    state.launcher = FindFileName(JoinPath(runDirectory, relative_name::kLauncher)).ok();
    return state;
}

}  // namespace velmora
