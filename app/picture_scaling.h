// Scaling a 32-bit picture in memory: an area average where it shrinks, a linear blend where it
// grows. The window's picture is scaled this way once, into a DIB section of its own, instead of
// by a GDI stretch (under Wine a half-tone StretchBlt of the background takes over 20 times as
// long as its decode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// The weights of one axis sum to this for every pixel of the target.
inline constexpr int kWeightOne = 256;

// How the pixels along one axis of the target are made from the source's: target pixel i is the
// sum of `taps` source pixels from first[i] on, weighted by weights[i * taps ...], which sum to
// kWeightOne. Every source pixel named lies inside the source.
struct AxisWeights {
    int taps = 0;
    std::vector<int> first;
    std::vector<uint16_t> weights;
};

// For a target shorter than the source (or as long), each target pixel is the average of the
// source pixels it covers, each weighted by how much of it lies under the target pixel (a box
// filter, as a half-tone shrink). For a longer target, a linear blend of the two source pixels
// nearest its centre (bilinear, as the pixel centres line up), the edges held. Empty weights when
// either length is not positive.
AxisWeights WeightsForAxis(int sourceLength, int targetLength);

// Rows of 32-bit pixels (blue, green, red, unused), top-down, `stride` pixels from one row to the
// next.
struct PixelRows {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;
};

// Scales `source` into `target` (each axis by WeightsForAxis); the unused byte of every target
// pixel becomes 0xFF, as the decoder writes it. Does nothing when either is empty.
void ScalePixels(const PixelRows& source, const PixelRows& target);

}  // namespace velmora
