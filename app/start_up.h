// Start-up values that are plain arithmetic on paths and screen sizes.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

struct WindowPosition {
    int left = 0;
    int top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// The top-left corner of a window of the given size centred on a screen of the given size, both
// in the same pixels. The halving truncates toward zero and the result is not clamped, so on a
// screen smaller than the window the corner lies off the screen.
WindowPosition CentredWindowPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// The text to hand to SetCurrentDirectoryW for the run directory. At a drive root the run
// directory is the bare drive ("D:"), which would mean "the current folder on D:", so the root
// backslash is added back.
std::wstring CurrentDirectoryPath(std::wstring_view runDirectory);

}  // namespace velmora
