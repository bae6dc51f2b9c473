// Centring the main window and the current-directory form of the run directory.
#include "app/start_up.h"

namespace velmora {

WindowPosition CentredWindowPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

std::wstring CurrentDirectoryPath(std::wstring_view runDirectory) {
    std::wstring path(runDirectory);
    if (path.size() == 2 && path[1] == L':') path += L'\\';
    return path;
}

}  // namespace velmora
