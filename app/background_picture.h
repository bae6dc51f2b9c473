// The window's background picture: the JPEG in the resources, decoded once into a DIB section.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "base/owners.h"

namespace velmora {

// A decoded picture: a 32-bit top-down DIB section (blue, green, red, unused per pixel).
struct DecodedPicture {
    UniqueBitmap bitmap;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// Decodes a JPEG held in memory; an empty picture when the bytes are not a JPEG libjpeg can read.
DecodedPicture DecodeJpeg(std::span<const std::byte> jpeg);

// The bytes of the background picture in the program's resources (empty when missing).
std::span<const std::byte> EmbeddedBackgroundJpeg();

// Decodes the embedded picture the first time it is asked for and keeps it; a picture that
// fails is not tried again, so every paint after that is the fill alone.
class BackgroundPicture {
   public:
    // Null when the picture could not be decoded.
    const DecodedPicture* Get();

   private:
    bool tried_ = false;
    DecodedPicture picture_;
};

}  // namespace velmora
