// The picture's own scaling: the weights of each axis, the pixels they make, and the background
// scaled as a half-tone stretch would, closer to the true average than a colour-on-colour one.
#include "app/picture_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "app/background_picture.h"

namespace velmora {
namespace {

struct WeightsCase {
    const char* name;
    int source, target;
    int taps;
    std::vector<int> first;
    std::vector<int> weights;
};

TEST(WeightsForAxis, TableOfSmallAxes) {
    const WeightsCase cases[] = {
        {"halved: two pixels each", 4, 2, 2, {0, 2}, {128, 128, 128, 128}},
        // Each target pixel covers a source pixel and a half: 2/3 and 1/3 of its weight.
        {"three into two", 3, 2, 2, {0, 1}, {171, 85, 85, 171}},
        {"same length: each pixel itself", 3, 3, 1, {0, 1, 2}, {256, 256, 256}},
        {"all into one", 3, 1, 3, {0}, {85, 86, 85}},
        // Growing: centres at -0.25 (held at the edge), 0.25, 0.75 and 1.25 (held again).
        {"doubled: a linear blend", 2, 4, 2, {0, 0, 0, 0}, {256, 0, 192, 64, 64, 192, 0, 256}},
        {"one pixel grown", 1, 3, 1, {0, 0, 0}, {256, 256, 256}},
        {"no source", 0, 3, 0, {}, {}},
        {"no target", 3, 0, 0, {}, {}},
    };
    for (const WeightsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisWeights axis = WeightsForAxis(c.source, c.target);
        EXPECT_EQ(axis.taps, c.taps);
        EXPECT_EQ(axis.first, c.first);
        EXPECT_EQ(std::vector<int>(axis.weights.begin(), axis.weights.end()), c.weights);
    }
}

// For any lengths: every target pixel's weights sum to one and name source pixels only; when
// shrinking, each source pixel gives the target as much as its share of the length (the average
// keeps the picture's brightness), within the rounding of the weights.
TEST(WeightsForAxis, WeightsSumToOneInsideTheSourceAndShareItsLength) {
    const std::pair<int, int> lengths[] = {{1280, 788}, {720, 443},   {1280, 1182}, {720, 664}, {1280, 1},
                                           {7, 3},      {1280, 1279}, {5, 5},       {443, 720}, {2, 1920}};
    for (const auto& [source, target] : lengths) {
        SCOPED_TRACE(testing::Message() << source << " -> " << target);
        const AxisWeights axis = WeightsForAxis(source, target);
        ASSERT_EQ(axis.first.size(), static_cast<size_t>(target));
        ASSERT_EQ(axis.weights.size(), static_cast<size_t>(target) * axis.taps);
        std::vector<double> given(static_cast<size_t>(source), 0);
        for (int d = 0; d < target; ++d) {
            const auto begin = axis.weights.begin() + static_cast<ptrdiff_t>(d) * axis.taps;
            ASSERT_EQ(std::accumulate(begin, begin + axis.taps, 0), kWeightOne) << "target pixel " << d;
            ASSERT_GE(axis.first[d], 0);
            ASSERT_LE(axis.first[d] + axis.taps, source);
            for (int t = 0; t < axis.taps; ++t) given[axis.first[d] + t] += begin[t];
        }
        if (target > source) continue;
        const double share = double(kWeightOne) * target / source;
        for (int i = 0; i < source; ++i)
            ASSERT_NEAR(given[i], share, 1.0 + share / 64) << "source pixel " << i;
    }
}

uint32_t Bgr(int blue, int green, int red) { return 0xFF000000u | red << 16 | green << 8 | blue; }
int Blue(uint32_t p) { return p & 0xFF; }
int Green(uint32_t p) { return (p >> 8) & 0xFF; }
int Red(uint32_t p) { return (p >> 16) & 0xFF; }

std::vector<uint32_t> Scaled(std::vector<uint32_t> source, int width, int height, int toWidth, int toHeight,
                             ptrdiff_t stride = 0) {
    std::vector<uint32_t> target(static_cast<size_t>(toWidth) * toHeight, 0);
    ScalePixels({source.data(), width, height, stride ? stride : width},
                {target.data(), toWidth, toHeight, toWidth});
    return target;
}

TEST(ScalePixels, OneColourStaysThatColourAtEverySize) {
    const uint32_t colour = Bgr(12, 200, 97);
    const std::vector<uint32_t> source(37 * 23, colour);
    const std::pair<int, int> sizes[] = {{20, 11}, {37, 23}, {1, 1}, {80, 50}, {36, 40}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const std::vector<uint32_t> target = Scaled(source, 37, 23, width, height);
        EXPECT_EQ(std::count(target.begin(), target.end(), colour), static_cast<ptrdiff_t>(target.size()));
    }
}

TEST(ScalePixels, ShrinkingAveragesEachChannelOnItsOwn) {
    // Four pixels into one: the averages round to the nearest; no channel spills into another.
    const std::vector<uint32_t> four = {Bgr(255, 0, 0), Bgr(0, 255, 0), Bgr(0, 0, 255), Bgr(255, 255, 255)};
    const uint32_t one = Scaled(four, 2, 2, 1, 1)[0];
    EXPECT_EQ(Blue(one), 128);  // 510 / 4 = 127.5
    EXPECT_EQ(Green(one), 128);
    EXPECT_EQ(Red(one), 128);
    EXPECT_EQ(one >> 24, 0xFFu);

    // A checkerboard of black and white halved is an even grey, the pattern gone.
    std::vector<uint32_t> board(8 * 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) board[y * 8 + x] = (x + y) % 2 ? Bgr(255, 255, 255) : Bgr(0, 0, 0);
    for (uint32_t p : Scaled(board, 8, 6, 4, 3)) EXPECT_EQ(p, Bgr(128, 128, 128));
}

TEST(ScalePixels, RowsAreReadAtTheirStride) {
    // A 2 × 2 picture inside rows 3 pixels apart: the third pixel of each row is not the picture's.
    const std::vector<uint32_t> rows = {Bgr(100, 0, 0), Bgr(100, 0, 0), Bgr(0, 0, 255),
                                        Bgr(200, 0, 0), Bgr(200, 0, 0), Bgr(0, 0, 255)};
    EXPECT_EQ(Scaled(rows, 2, 2, 1, 1, 3)[0], Bgr(150, 0, 0));
}

TEST(ScalePixels, GrowingBlendsBetweenNeighbours) {
    const std::vector<uint32_t> two = {Bgr(0, 0, 0), Bgr(255, 255, 255)};
    const std::vector<uint32_t> four = Scaled(two, 2, 1, 4, 1);
    EXPECT_EQ(four,
              (std::vector<uint32_t>{Bgr(0, 0, 0), Bgr(64, 64, 64), Bgr(191, 191, 191), Bgr(255, 255, 255)}));
}

// ---------------------------------------------------------------------------------------------
// The background picture at the window's size

constexpr int kDrawnWidth = 788, kDrawnHeight = 443;  // the window's place for it at 96 DPI

// Each channel of each pixel of the background, averaged over what each target pixel covers, in
// floating point: the true area average the filter should come close to.
std::vector<double> TrueAverage(const PictureDib& picture, int width, int height) {
    std::vector<double> out(static_cast<size_t>(width) * height * 3, 0);
    const double sx = double(picture.width) / width, sy = double(picture.height) / height;
    const auto cover = [](double low, double high, int i) {
        return std::max(0.0, std::min(high, i + 1.0) - std::max(low, double(i)));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {};
            for (int j = int(y * sy); j < std::min(picture.height, int(std::ceil((y + 1) * sy))); ++j) {
                const double wy = cover(y * sy, (y + 1) * sy, j);
                for (int i = int(x * sx); i < std::min(picture.width, int(std::ceil((x + 1) * sx))); ++i) {
                    const double w = wy * cover(x * sx, (x + 1) * sx, i);
                    const uint32_t p = picture.pixels[size_t(j) * picture.width + i];
                    sum[0] += w * Blue(p);
                    sum[1] += w * Green(p);
                    sum[2] += w * Red(p);
                }
            }
            for (int c = 0; c < 3; ++c) out[(size_t(y) * width + x) * 3 + c] = sum[c] / (sx * sy);
        }
    }
    return out;
}

// The pixels of a bitmap as 32-bit values, read through GetDIBits whatever its own format.
std::vector<uint32_t> PixelsOf(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (::GetDIBits(dc, bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS) != height) return {};
    return pixels;
}

// A DIB section of `bits` per pixel (16: five bits a channel), as a display of that depth holds.
UniqueBitmap DibOfDepth(int width, int height, int bits) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = static_cast<WORD>(bits);
    format.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    return UniqueBitmap(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0));
}

// How far apart two pictures are: the mean of every channel's difference, and the share of
// pixels that differ by more than `limit` in any channel.
struct Difference {
    double mean = 0;
    double shareFar = 0;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<double>& reference, int limit) {
    Difference d;
    size_t farPixels = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int channels[3] = {Blue(a[i]), Green(a[i]), Red(a[i])};
        double worst = 0;
        for (int c = 0; c < 3; ++c) {
            const double off = std::fabs(channels[c] - reference[i * 3 + c]);
            d.mean += off;
            worst = std::max(worst, off);
        }
        farPixels += worst > limit;
    }
    d.mean /= 3.0 * a.size();
    d.shareFar = double(farPixels) / a.size();
    return d;
}

std::vector<double> AsReference(const std::vector<uint32_t>& pixels) {
    std::vector<double> channels;
    for (uint32_t p : pixels)
        channels.insert(channels.end(), {double(Blue(p)), double(Green(p)), double(Red(p))});
    return channels;
}

// `picture` stretched by GDI into a bitmap of `bits` per pixel in the stretch mode given.
std::vector<uint32_t> Stretched(const PictureDib& picture, int bits, int mode) {
    UniqueMemoryDc source(::CreateCompatibleDC(nullptr)), target(::CreateCompatibleDC(nullptr));
    UniqueBitmap canvas = DibOfDepth(kDrawnWidth, kDrawnHeight, bits);
    if (!source || !target || !canvas) return {};
    {
        ScopedSelectObject selectPicture(source.Get(), picture.bitmap.Get());
        ScopedSelectObject selectCanvas(target.Get(), canvas.Get());
        ::SetStretchBltMode(target.Get(), mode);
        ::SetBrushOrgEx(target.Get(), 0, 0, nullptr);
        if (!::StretchBlt(target.Get(), 0, 0, kDrawnWidth, kDrawnHeight, source.Get(), 0, 0, picture.width,
                          picture.height, SRCCOPY))
            return {};
    }
    return PixelsOf(target.Get(), canvas.Get(), kDrawnWidth, kDrawnHeight);
}

// What a display of `bits` per pixel shows of the scaled copy: the window copies it with BitBlt.
std::vector<uint32_t> Copied(const PictureDib& scaled, int bits) {
    UniqueMemoryDc source(::CreateCompatibleDC(nullptr)), target(::CreateCompatibleDC(nullptr));
    UniqueBitmap canvas = DibOfDepth(scaled.width, scaled.height, bits);
    if (!source || !target || !canvas) return {};
    {
        ScopedSelectObject selectCopy(source.Get(), scaled.bitmap.Get());
        ScopedSelectObject selectCanvas(target.Get(), canvas.Get());
        if (!::BitBlt(target.Get(), 0, 0, scaled.width, scaled.height, source.Get(), 0, 0, SRCCOPY))
            return {};
    }
    return PixelsOf(target.Get(), canvas.Get(), scaled.width, scaled.height);
}

class BackgroundScalingTest : public ::testing::Test {
   protected:
    void SetUp() override {
        picture_ = DecodeJpeg(EmbeddedBackgroundJpeg());
        ASSERT_TRUE(picture_);
        scaled_ = ScalePicture(picture_, kDrawnWidth, kDrawnHeight);
        ASSERT_TRUE(scaled_);
        ASSERT_EQ(scaled_.width, kDrawnWidth);
        ASSERT_EQ(scaled_.height, kDrawnHeight);
        ours_.assign(scaled_.pixels, scaled_.pixels + size_t{kDrawnWidth} * kDrawnHeight);
    }
    PictureDib picture_, scaled_;
    std::vector<uint32_t> ours_;
};

TEST_F(BackgroundScalingTest, ComesWithinRoundingOfTheTrueAreaAverage) {
    const Difference d = Compare(ours_, TrueAverage(picture_, kDrawnWidth, kDrawnHeight), 2);
    EXPECT_LT(d.mean, 0.6);
    EXPECT_EQ(d.shareFar, 0.0) << "pixels more than 2 off the true average";
}

// The window drew the picture with a half-tone StretchBlt before: the copy looks the same. GDI's
// half-tone filter is not the same filter (Wine's blends the nearest pixels, and is itself as far
// from the true average as the copy is from it), so single stars and the edges of the letters come
// out a little softer or sharper: under Wine 8 1 % of the pixels differ by more than 16, 0.4 % by
// more than 32, and the mean difference is 0.6.
TEST_F(BackgroundScalingTest, LooksAsAHalfToneStretchDoes) {
    const std::vector<uint32_t> halftone = Stretched(picture_, 32, HALFTONE);
    ASSERT_EQ(halftone.size(), ours_.size());
    const Difference d = Compare(ours_, AsReference(halftone), 32);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.shareFar, 0.005) << "pixels more than 32 off the half-tone stretch";
}

// On a 16-bit display the window once stretched colour-on-colour, since a half-tone stretch
// dithers there. The copy, rounded to the display's colours by BitBlt, is nearer the true average.
TEST_F(BackgroundScalingTest, OnASixteenBitDisplayBeatsColourOnColour) {
    const std::vector<double> truth = TrueAverage(picture_, kDrawnWidth, kDrawnHeight);
    const std::vector<uint32_t> copied = Copied(scaled_, 16);
    const std::vector<uint32_t> colourOnColour = Stretched(picture_, 16, COLORONCOLOR);
    ASSERT_EQ(copied.size(), ours_.size());
    ASSERT_EQ(colourOnColour.size(), ours_.size());
    const Difference ourError = Compare(copied, truth, 16), theirError = Compare(colourOnColour, truth, 16);
    EXPECT_LT(ourError.mean, theirError.mean);
    EXPECT_LT(ourError.shareFar, theirError.shareFar);
}

}  // namespace
}  // namespace velmora
