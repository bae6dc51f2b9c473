// JPEG decoding with libjpeg-turbo straight into the rows of a DIB section.
#include "app/background_picture.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "app/picture_scaling.h"
#include "payload/resource_ids.h"

namespace velmora {

namespace {

// libjpeg's default error exit ends the process; this one jumps back to the decoder instead,
// so a damaged picture only means no picture.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1); }

// Warnings would go to stderr, which a GUI program does not have.
void OnJpegMessage(j_common_ptr) {}

struct DibTarget {
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
};

HBITMAP CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // negative: the first row is the top one, as libjpeg writes
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Runs the libjpeg calls. libjpeg leaves by longjmp on an error, which skips destructors, so
// this frame holds nothing that has one, and every value that must survive the jump lives in
// the caller's objects behind the pointers. Returns false on an error; the DIB made so far is
// left in target->bitmap for the caller to free.
bool RunDecoder(jpeg_decompress_struct* info, JpegErrorManager* errors, const unsigned char* data,
                unsigned long size, DibTarget* target) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, size);
    jpeg_read_header(info, TRUE);
    // libjpeg-turbo converts to the DIB's byte order itself, grey pictures included.
    info->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(info);
    const int width = static_cast<int>(info->output_width);
    const int height = static_cast<int>(info->output_height);
    target->bitmap = CreateTopDownDib(width, height, &target->bits);
    if (!target->bitmap || !target->bits) return false;
    target->width = width;
    target->height = height;
    const size_t stride = static_cast<size_t>(width) * 4;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = static_cast<JSAMPROW>(target->bits) + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

PictureDib DecodeJpeg(std::span<const std::byte> jpeg) {
    if (jpeg.empty()) return {};
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    errors.base.output_message = OnJpegMessage;
    DibTarget target;
    const bool decoded = RunDecoder(&info, &errors, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                    static_cast<unsigned long>(jpeg.size()), &target);
    // Frees libjpeg's memory on both ways out; on a zeroed struct it does nothing.
    jpeg_destroy_decompress(&info);
    PictureDib picture;
    picture.bitmap.Reset(target.bitmap);
    if (!decoded) return {};
    picture.pixels = static_cast<uint32_t*>(target.bits);
    picture.width = target.width;
    picture.height = target.height;
    return picture;
}

PictureDib ScalePicture(const PictureDib& picture, int width, int height) {
    if (!picture || width <= 0 || height <= 0) return {};
    void* bits = nullptr;
    PictureDib scaled;
    scaled.bitmap.Reset(CreateTopDownDib(width, height, &bits));
    if (!scaled || !bits) return {};
    scaled.pixels = static_cast<uint32_t*>(bits);
    scaled.width = width;
    scaled.height = height;
    ScalePixels({picture.pixels, picture.width, picture.height, picture.width},
                {scaled.pixels, width, height, width});
    return scaled;
}

std::span<const std::byte> EmbeddedBackgroundJpeg() {
    HMODULE image = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(IDR_BACKGROUND_JPEG), RT_RCDATA);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(image, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::byte*>(bytes), ::SizeofResource(image, found)};
}

const PictureDib* BackgroundPicture::Get() {
    if (!tried_) {
        tried_ = true;
        picture_ = DecodeJpeg(EmbeddedBackgroundJpeg());
    }
    return picture_ ? &picture_ : nullptr;
}

}  // namespace velmora
