// ScalePixels: each source row blended across once, then the rows blended down, in whole numbers.
#include "app/picture_scaling.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The area average: in units of 1/target of a source pixel, target pixel d covers
// [d * source, (d + 1) * source) and source pixel i covers [i * target, (i + 1) * target).
struct Covered {
    long long low, high;  // the target pixel's span
    int first, last;      // the source pixels under it
};

Covered CoveredBy(int d, int source, int target) {
    const long long low = static_cast<long long>(d) * source, high = low + source;
    return {low, high, static_cast<int>(low / target), static_cast<int>((high - 1) / target)};
}

void BoxWeights(int source, int target, AxisWeights& axis) {
    axis.taps = 0;
    for (int d = 0; d < target; ++d) {
        const Covered covers = CoveredBy(d, source, target);
        axis.taps = std::max(axis.taps, covers.last - covers.first + 1);
    }
    axis.first.resize(static_cast<size_t>(target));
    axis.weights.assign(static_cast<size_t>(target) * axis.taps, 0);
    for (int d = 0; d < target; ++d) {
        const auto [low, high, first, last] = CoveredBy(d, source, target);
        const int start = std::min(first, source - axis.taps);
        axis.first[d] = start;
        uint16_t* weights = &axis.weights[static_cast<size_t>(d) * axis.taps];
        // Each weight is the rounded running total less the one before, so they sum to kWeightOne.
        long long covered = 0;
        int given = 0;
        for (int i = first; i <= last; ++i) {
            covered +=
                std::min<long long>(high, (i + 1LL) * target) - std::max<long long>(low, 1LL * i * target);
            const int total = static_cast<int>((covered * kWeightOne + source / 2) / source);
            weights[i - start] = static_cast<uint16_t>(total - given);
            given = total;
        }
    }
}

// The linear blend: target pixel d's centre lies at source position (d + 0.5) * source / target
// - 0.5, between the two source pixels around it; before the first centre or after the last the
// edge pixel alone.
void LinearWeights(int source, int target, AxisWeights& axis) {
    axis.taps = std::min(source, 2);
    axis.first.resize(static_cast<size_t>(target));
    axis.weights.assign(static_cast<size_t>(target) * axis.taps, 0);
    for (int d = 0; d < target; ++d) {
        const double centre = std::max(0.0, ((2.0 * d + 1) * source - target) / (2.0 * target));
        const int left = std::min(static_cast<int>(centre), source - 1);
        const int right = std::min(left + 1, source - 1);
        const int start = std::min(left, source - axis.taps);
        const int toRight = right == left ? 0 : static_cast<int>(std::lround((centre - left) * kWeightOne));
        axis.first[d] = start;
        uint16_t* weights = &axis.weights[static_cast<size_t>(d) * axis.taps];
        weights[left - start] = static_cast<uint16_t>(kWeightOne - toRight);
        if (right != left) weights[right - start] = static_cast<uint16_t>(toRight);
    }
}

// One source row blended across: for each target pixel two words, blue and red in the 16-bit
// halves of the first, green and the unused byte in the second, each 256 times the blend. The
// weights sum to 256, so no half can carry into the other. `Taps` is across.taps when known
// here (the loop over the taps then unrolled), else 0.
template <int Taps>
void BlendAcross(const uint32_t* row, const AxisWeights& across, uint32_t* out) {
    const int taps = Taps ? Taps : across.taps;
    const uint16_t* weights = across.weights.data();
    const int* first = across.first.data();
    const size_t width = across.first.size();
    for (size_t x = 0; x < width; ++x, weights += taps) {
        const uint32_t* from = row + first[x];
        uint32_t blueRed = 0, greenRest = 0;
        for (int t = 0; t < taps; ++t) {
            const uint32_t pixel = from[t], weight = weights[t];
            blueRed += (pixel & 0x00FF00FF) * weight;
            greenRest += ((pixel >> 8) & 0x00FF00FF) * weight;
        }
        out[2 * x] = blueRed;
        out[2 * x + 1] = greenRest;
    }
}

void BlendRowAcross(const uint32_t* row, const AxisWeights& across, uint32_t* out) {
    switch (across.taps) {
        case 2: BlendAcross<2>(row, across, out); break;  // shrunk by less than 2, or grown
        case 3: BlendAcross<3>(row, across, out); break;  // the window's shrinks: 1280 to 788 or 1182
        default: BlendAcross<0>(row, across, out); break;
    }
}

// One target row from the rows blended across that count for it, `Taps` of them when known here
// (else 0, and `count`). Each half of a blended word is at most 255 * 256, and times weights that
// sum to 256 it fits 32 bits; both weights are in each sum, so it is divided by 256 * 256, rounded
// to the nearest.
template <int Taps>
void BlendDown(const uint32_t* const* rows, const uint32_t* weights, int count, int width, uint32_t* out) {
    const int taps = Taps ? Taps : count;
    constexpr uint32_t kOne = kWeightOne * kWeightOne, kHalf = kOne / 2;
    for (int x = 0; x < width; ++x) {
        uint32_t blue = kHalf, green = kHalf, red = kHalf;
        for (int t = 0; t < taps; ++t) {
            const uint32_t blueRed = rows[t][2 * x], greenRest = rows[t][2 * x + 1], weight = weights[t];
            blue += (blueRed & 0xFFFF) * weight;
            red += (blueRed >> 16) * weight;
            green += (greenRest & 0xFFFF) * weight;
        }
        out[x] = 0xFF000000u | (red / kOne) << 16 | (green / kOne) << 8 | blue / kOne;
    }
}

}  // namespace

AxisWeights WeightsForAxis(int sourceLength, int targetLength) {
    AxisWeights axis;
    if (sourceLength <= 0 || targetLength <= 0) return axis;
    if (targetLength <= sourceLength)
        BoxWeights(sourceLength, targetLength, axis);
    else
        LinearWeights(sourceLength, targetLength, axis);
    return axis;
}

void ScalePixels(const PixelRows& source, const PixelRows& target) {
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0 || target.width <= 0 ||
        target.height <= 0)
        return;
    const AxisWeights across = WeightsForAxis(source.width, target.width);
    const AxisWeights down = WeightsForAxis(source.height, target.height);
    const size_t blendedWidth = 2 * static_cast<size_t>(target.width);
    // The source rows blended across that target rows still need: row r in slot r % taps. The
    // first row a target row needs never goes back, and no target row needs more than `taps`
    // rows, so a slot is taken again only once no target row to come needs its row.
    std::vector<uint32_t> blended(blendedWidth * down.taps);
    std::vector<int> rowInSlot(static_cast<size_t>(down.taps), -1);
    // The rows of one target row that count (weight above 0), and their weights.
    std::vector<const uint32_t*> rows(static_cast<size_t>(down.taps));
    std::vector<uint32_t> weights(static_cast<size_t>(down.taps));
    for (int y = 0; y < target.height; ++y) {
        int count = 0;
        for (int t = 0; t < down.taps; ++t) {
            const uint32_t weight = down.weights[static_cast<size_t>(y) * down.taps + t];
            if (weight == 0) continue;
            const int row = down.first[y] + t;
            uint32_t* slot = &blended[blendedWidth * (row % down.taps)];
            if (rowInSlot[row % down.taps] != row) {
                BlendRowAcross(source.pixels + source.stride * row, across, slot);
                rowInSlot[row % down.taps] = row;
            }
            rows[count] = slot;
            weights[count++] = weight;
        }
        uint32_t* out = target.pixels + target.stride * y;
        switch (count) {
            case 1: BlendDown<1>(rows.data(), weights.data(), count, target.width, out); break;
            case 2: BlendDown<2>(rows.data(), weights.data(), count, target.width, out); break;
            case 3: BlendDown<3>(rows.data(), weights.data(), count, target.width, out); break;
            default: BlendDown<0>(rows.data(), weights.data(), count, target.width, out); break;
        }
    }
}

}  // namespace velmora
