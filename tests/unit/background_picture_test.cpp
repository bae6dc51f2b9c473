// The JPEG decoder: the embedded background into a top-down 32-bit DIB, and bad bytes refused.
#include "app/background_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(DecodeJpeg, EmbeddedBackgroundBecomesATopDownDibOfItsSize) {
    const std::span<const std::byte> jpeg = EmbeddedBackgroundJpeg();
    ASSERT_FALSE(jpeg.empty());
    const PictureDib picture = DecodeJpeg(jpeg);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);

    DIBSECTION dib{};
    ASSERT_EQ(::GetObjectW(picture.bitmap.Get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 1280);
    EXPECT_EQ(dib.dsBm.bmHeight, 720);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    ASSERT_NE(dib.dsBm.bmBits, nullptr);
    const auto* bits = static_cast<const unsigned char*>(dib.dsBm.bmBits);

    // Top-down: the first bytes in memory are the picture's top-left pixel as GDI sees it.
    {
        UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
        ScopedSelectObject select(dc.Get(), picture.bitmap.Get());
        const COLORREF topLeft = ::GetPixel(dc.Get(), 0, 0);
        EXPECT_EQ(topLeft, RGB(bits[2], bits[1], bits[0]));
        const COLORREF bottomLeft = ::GetPixel(dc.Get(), 0, 719);
        const unsigned char* last = bits + size_t{719} * 1280 * 4;
        EXPECT_EQ(bottomLeft, RGB(last[2], last[1], last[0]));
    }

    // Every row was written: libjpeg-turbo sets the unused fourth byte of each pixel to 0xFF,
    // while a row the decoder never reached keeps the zeros of a new DIB section.
    int unwrittenRows = 0;
    for (int y = 0; y < 720; ++y) {
        const unsigned char* row = bits + static_cast<size_t>(y) * 1280 * 4;
        for (int x = 0; x < 1280; ++x) {
            if (row[x * 4 + 3] != 0xFF) {
                ++unwrittenRows;
                break;
            }
        }
    }
    EXPECT_EQ(unwrittenRows, 0);
}

TEST(DecodeJpeg, BytesThatAreNoJpegFailWithoutEndingTheProcess) {
    const std::span<const std::byte> real = EmbeddedBackgroundJpeg();
    ASSERT_GT(real.size(), 200u);
    const std::string garbage = "this is not a picture at all, just some text";
    std::vector<std::byte> corruptMarker(real.begin(), real.begin() + 2);  // SOI, then a broken segment
    corruptMarker.insert(corruptMarker.end(), {std::byte{0xFF}, std::byte{0x01}, std::byte{0x00}});
    struct Case {
        const char* name;
        std::span<const std::byte> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", std::as_bytes(std::span(garbage))},
        {"header cut short", real.first(100)},
        {"broken marker after SOI", corruptMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureDib picture = DecodeJpeg(c.bytes);
        EXPECT_FALSE(picture);
        EXPECT_EQ(picture.width, 0);
    }
}

TEST(BackgroundPicture, DecodesOnceAndKeepsThePicture) {
    BackgroundPicture background;
    const PictureDib* first = background.Get();
    ASSERT_NE(first, nullptr);
    const HGDIOBJ bitmap = first->bitmap.Get();
    const PictureDib* second = background.Get();
    ASSERT_EQ(second, first);
    EXPECT_EQ(second->bitmap.Get(), bitmap);
}

}  // namespace
}  // namespace velmora
