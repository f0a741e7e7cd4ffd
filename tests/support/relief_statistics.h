#pragma once

#include "map_choices.h"
#include "map_request.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::test {

// Land whose slope counts as sloping: at least 1 m of rise per km between the pixel's
// neighbours, by the shading's own slopes (before any exaggeration).
inline constexpr float SlopingLandGradient = 0.001f;

// How the shading of one whole map changes its land's lightness (Rec. 601 luma of the
// 8-bit colours, shaded over unshaded). Land is a pixel whose own sample is 0 m or more.
struct ReliefFigures {
    std::int16_t scheme = 0;
    std::size_t landPixels = 0;
    std::size_t slopingPixels = 0;
    std::size_t clippedPixels = 0;  // land turned black or white that was neither
    // The lightness ratios over sloping land.
    double lowest = 0, lowerQuartile = 0, median = 0, upperQuartile = 0, highest = 0;

    double quartileSpan() const { return upperQuartile / lowerQuartile - 1.0; }
    double fullSpan() const { return highest / lowest; }
    double clippedShare() const { return landPixels ? double(clippedPixels) / double(landPixels) : 0.0; }
};

// Shades the map of the request's file, size and centre under each scheme, row by row as
// a drawing pass samples it, and measures what the shading did.
std::vector<ReliefFigures> measureReliefShading(const MapRequest& request, std::span<const SchemeChoice> schemes);

}  // namespace quorvel::test
