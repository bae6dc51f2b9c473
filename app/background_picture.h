// The window's background picture: the JPEG in the resources, decoded once into a DIB section.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/owners.h"

namespace velmora {

// A picture in a 32-bit top-down DIB section (blue, green, red, unused per pixel), its rows one
// right after the other from `pixels` on.
struct PictureDib {
    UniqueBitmap bitmap;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// Decodes a JPEG held in memory; an empty picture when the bytes are not a JPEG libjpeg can read.
PictureDib DecodeJpeg(std::span<const std::byte> jpeg);

// The picture scaled to width x height (ScalePixels: an area average where it shrinks) into a DIB
// section of its own; empty when that cannot be made.
PictureDib ScalePicture(const PictureDib& picture, int width, int height);

// The bytes of the background picture in the program's resources (empty when missing).
std::span<const std::byte> EmbeddedBackgroundJpeg();

// Decodes the embedded picture the first time it is asked for and keeps it; a picture that
// fails is not tried again, so every paint after that is the fill alone.
class BackgroundPicture {
   public:
    // Null when the picture could not be decoded.
    const PictureDib* Get();

   private:
    bool tried_ = false;
    PictureDib picture_;
};

}  // namespace velmora
