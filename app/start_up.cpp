// Centring the main window and the current-directory form of the run directory.
#include "app/start_up.h"

#include "base/path.h"

namespace velmora {

WindowPosition CentredWindowPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

std::wstring CurrentDirectoryPath(std::wstring_view runDirectory) {
    return IsBareDrive(runDirectory) ? WithTrailingBackslash(runDirectory) : std::wstring(runDirectory);
}

}  // namespace velmora
