// Pictures of the screen as the user sees it, their pixels, and PNG files of them for people to look at.
#include "tests/gui/screenshot.h"

#include <zlib.h>

#include "base/owners.h"

namespace velmora::gui {

namespace {

// Most significant byte first, as PNG wants its integers: 258 goes out as 0, 0, 1, 2.
void AppendBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// Appends length, type, data and checksum, in that order. The type must have at least four
// characters, since exactly four are copied.
void AppendChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length. The start is kept as an index
    // because the inserts may move the vector's storage.
    const uLong crc = crc32(0L, png.data() + typeAt, static_cast<uInt>(4 + data.size()));
    AppendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// Replaces a file already at the path. A short write counts as failure, so true means every byte
// was accepted.
bool WriteWholeFile(const std::wstring& path, const std::vector<unsigned char>& bytes) {
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

// Takes screen coordinates. An area without width or height, or a failed GDI step, gives an empty
// image.
Image CaptureScreen(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    UniqueWindowDc screen(nullptr);
    UniqueMemoryDc memory(::CreateCompatibleDC(screen.Get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap) return {};
    {
        ScopedSelectObject selected(memory.Get(), bitmap.Get());
        // CAPTUREBLT brings in layered windows lying over the area as well.
        if (!::BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), area.left, area.top,
                      SRCCOPY | CAPTUREBLT))
            return {};
    }
    ::GdiFlush();
    Image image(width, height);
    // GDI may batch its drawing, so the flush has to come before the bitmap's memory is read
    // directly.
    const auto* bgrx = static_cast<const unsigned char*>(bits);
    // Rows of 32-bit pixels have no padding, so one pointer runs through the whole picture. Blue
    // comes first in memory, hence the reversed indexes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, bgrx += 4) image.At(x, y) = {bgrx[2], bgrx[1], bgrx[0]};
    return image;
}

// Captures until two pictures 100 ms apart are equal. After 50 tries, about five seconds, it
// returns the latest one even if the screen is still changing.
Image CaptureSettled(const RECT& area) {
    Image last = CaptureScreen(area);
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::Sleep(100);
        Image next = CaptureScreen(area);
        if (next == last) return next;
        last = std::move(next);
    }
    return last;
}

bool SavePng(const Image& image, const std::wstring& path) {
    if (image.Empty()) return false;
    // Each row: filter type 0 (none), then its RGB bytes.
    std::vector<unsigned char> raw;
    // One filter byte and three bytes a pixel: 10 by 2 pixels take 2 * (1 + 30) = 62 bytes.
    raw.reserve(std::size_t(image.Height()) * (1 + 3 * image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.Width(); ++x) {
            const Rgb pixel = image.At(x, y);
            raw.insert(raw.end(), {pixel.red, pixel.green, pixel.blue});
        }
    }
    // Goes into compress2 as the room available and comes back as the length used, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Width()));
    AppendBigEndian(header, static_cast<std::uint32_t>(image.Height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    // Even without data this chunk takes 12 bytes: a zero length, the type and the checksum.
    AppendChunk(png, "IEND", {});
    return WriteWholeFile(path, png);
}

}  // namespace velmora::gui
