// Pictures of the screen as the user sees it, their pixels, and PNG files of them for people to look at.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::gui {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline Rgb FromColorRef(COLORREF color) { return {GetRValue(color), GetGValue(color), GetBValue(color)}; }

class Image {
   public:
    Image() = default;
    Image(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    Rgb At(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    Rgb& At(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    bool operator==(const Image&) const = default;

   private:
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
};

// A copy of the screen inside `area` (screen coordinates).
Image CaptureScreen(const RECT& area);
// Captures until two pictures in a row agree, so a window that is still painting or still being
// copied to the display is not taken half drawn; the last picture when it never settles.
Image CaptureSettled(const RECT& area);
// An 8-bit RGB PNG (zlib's compress2 and crc32).
bool SavePng(const Image& image, const std::wstring& path);

// Share (0..1) of the pixels inside `area` (coordinates in `image`) for which `test` holds.
template <typename Test>
double ShareOfPixels(const Image& image, const RECT& area, Test test) {
    long hits = 0, all = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x, ++all)
            if (test(image.At(x, y))) ++hits;
    return all ? double(hits) / double(all) : 0.0;
}

}  // namespace velmora::gui
