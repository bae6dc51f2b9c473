// The X display's own picture: what the player sees, which Wine's GDI pictures cannot show
// (they are made from Wine's copies of the windows, not from the display).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/gui/screenshot.h"

namespace velmora::gui {

// A binary PPM (P6, 8 bits) as an image; nullopt when the bytes are not one.
std::optional<Image> ParsePpm(std::string_view bytes);
// The part of an image inside `area` (coordinates in the image), cut down to the image.
Image Crop(const Image& image, const RECT& area);

// The X display's picture of `area` (screen coordinates; in Wine's desktop they are the
// display's), taken by tests/gui/x-screen.sh. Empty on failure, with the reason in `failure`.
Image CaptureXScreen(const RECT& area, std::string& failure);

}  // namespace velmora::gui
