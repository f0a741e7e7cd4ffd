#include "relief_shading.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// The loops below are written so that the compiler turns them into vector code: straight
// float arithmetic with selects instead of branches, no calls. Every operation is an
// exactly rounded IEEE one (no estimates, no fused multiply-add), so the same heights
// give the same colours in scalar and in vector code, on every machine.

namespace quorvel {

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

// Within this many degrees of a pole the cells of a row come closer than anywhere else
// (at 90 degrees to nothing): their east-west distance is taken as it is at the start of
// that band, and the east-west slope fades linearly to nothing at the pole. The shade of
// the last rows thus never gets stronger than a degree further out, changes smoothly
// from row to row instead of in bands, and meets the pole's own row, whose east-west
// slope is nothing, without a jump.
constexpr double PolarBandDegrees = 1.0;

// The exaggeration for a map whose samples lie `step` cells apart: slopes measured over
// longer distances are gentler, so coarser maps are exaggerated more. Measured on the
// ETOPO5 grid, so that the lightness over sloping land spreads alike at every map size.
constexpr double ExaggerationAtFullSize = 24.0;
constexpr double ExaggerationGrowth = 0.2;  // per factor of the step, as its power

// How far the lightness may move from 1: the light's departure d from that of flat ground
// is brought through d -> Limit d / (Limit + |d|), which keeps gentle slopes as the light
// makes them and compresses steep ones, so no slope leaves the band 1 - Limit .. 1 + Limit.
constexpr float Limit = 0.3f;

// The lights' altitude, 45 degrees: its cotangent, the weight of a slope against the
// light of flat ground.
constexpr float LightCotangent = 1.0f;
constexpr float HalfRoot2 = 0.70710678f;

// Rec. 601 luma weights.
constexpr float LumaRed = 0.299f, LumaGreen = 0.587f, LumaBlue = 0.114f;

void checkWidths(const ReliefRow& row, std::size_t width) {
    if (row.above.size() != row.row.size() || row.below.size() != row.row.size() || width != row.row.size())
        throw std::invalid_argument("relief shading: the rows of heights and the pixels differ in number");
}

struct SlopeFactors {
    float east, north;  // per unit of Horn's sums of differences
};

SlopeFactors slopeFactors(const ReliefRow& row) {
    const double latitude = std::min(std::abs(static_cast<double>(row.latitude)), 90.0);
    const double fade = std::min(1.0, (90.0 - latitude) / PolarBandDegrees);
    const double cosine =
        std::max(std::cos(latitude * DegreesToRadians), std::cos((90.0 - PolarBandDegrees) * DegreesToRadians));
    // Horn's sums weigh the three rows (or columns) 1, 2, 1: four times the difference.
    const double eastDistance = 2.0 * static_cast<double>(row.cellStep) * row.metresPerCell * cosine;
    const double northDistance = static_cast<double>(row.recordSpan) * row.metresPerCell;
    SlopeFactors f{0.0f, 0.0f};
    if (row.cellStep > 0.0f && fade > 0.0) f.east = static_cast<float>(fade / (4.0 * eastDistance));
    if (row.recordSpan > 0.0f) f.north = static_cast<float>(1.0 / (4.0 * northDistance));
    return f;
}

// Column x's slopes from its two neighbours l and r, all three within the run.
inline void slopeAt(const std::int16_t* a, const std::int16_t* z, const std::int16_t* b, std::size_t l,
                    std::size_t x, std::size_t r, SlopeFactors f, float* east, float* north) {
    const int eastSum = (a[r] + 2 * z[r] + b[r]) - (a[l] + 2 * z[l] + b[l]);
    const int northSum = (a[l] + 2 * a[x] + a[r]) - (b[l] + 2 * b[x] + b[r]);
    east[x] = static_cast<float>(eastSum) * f.east;
    north[x] = static_cast<float>(northSum) * f.north;
}

inline float positive(float v) { return v > 0.0f ? v : 0.0f; }

// The light on ground whose exaggerated slopes rise p to the east and q to the north,
// relative to flat ground: four lights at 45 degrees from azimuths 225, 270, 315 and 360,
// each weighted by the squared cosine between its azimuth and the way the slope faces
// (the weights sum to twice the squared slope). Each light's own term is the cosine
// between it and the ground's normal over that of flat ground, none below nothing
// (ground the light cannot reach). The light is the quotient of the two parts.
struct Light {
    float weighted;  // the weighted sum of the lights' terms
    float weights;   // the sum of the weights, times the length of the ground's normal
    bool sloping;
};

inline Light lightOf(float p, float q) {
    const float pp = p * p, qq = q * q, pq = p * q;
    const float steep = pp + qq;
    const float diagonal = HalfRoot2 * LightCotangent;
    const float fromSouthWest = positive(1.0f + diagonal * (p + q));
    const float fromWest = positive(1.0f + LightCotangent * p);
    const float fromNorthWest = positive(1.0f + diagonal * (p - q));
    const float fromNorth = positive(1.0f - LightCotangent * q);
    const float half = 0.5f * steep;
    const float weighted = (half + pq) * fromSouthWest + pp * fromWest + (half - pq) * fromNorthWest + qq * fromNorth;
    const float safeSteep = steep > 0.0f ? steep : 1.0f;
    return {weighted, 2.0f * safeSteep * std::sqrt(1.0f + steep), steep > 0.0f};
}

// The lightness factor: with d = light - 1, 1 + Limit d / (Limit + |d|), worked out with
// one division (numerator and denominator times the weights, which are positive). The
// light lies within 0 .. 1 / sin 45, so the factor stays within 0.77 .. 1.17, a factor
// of 1.53 from darkest to lightest. Flat ground: 1.
inline float lightnessOf(float p, float q) {
    const Light light = lightOf(p, q);
    const float excess = light.weighted - light.weights;
    const float lightness = 1.0f + Limit * excess / (Limit * light.weights + std::abs(excess));
    return light.sloping ? lightness : 1.0f;
}

// Through signed integers, which the vector units convert directly.
inline float channel(std::uint32_t colour, int shift) {
    return static_cast<float>(static_cast<std::int32_t>((colour >> shift) & 0xFFu));
}

// Nearest whole number, halves to even: nearestWhole's rule (rounding.h) for v within
// 0 .. 255, without its cases for signs and large values, whose selects would cost the
// loop four times its time. v lies within 0 .. 255 and a rounding error above, by the
// choice of a and b in shade(), so no clamp is needed either.
inline std::uint32_t channelValue(float v) {
    constexpr float TwoTo23 = 8388608.0f;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>((v + TwoTo23) - TwoTo23));
}

inline std::uint32_t shade(std::uint32_t colour, float lightness) {
    const float red = channel(colour, 0), green = channel(colour, 8), blue = channel(colour, 16);
    const float luma = LumaRed * red + LumaGreen * green + LumaBlue * blue;
    const float brightest = std::max(std::max(red, green), blue);
    // a x colour + b x white whose luma is lightness x luma: a = lightness, b = 0, while
    // the brightest channel stays within 255 (darkening always does); past that the a
    // that puts the brightest channel at 255, and b for the luma; white where even white
    // is not light enough. a lies within 0 .. lightness, so no channel goes below 0.
    const float headroom = 255.0f - lightness * luma;
    const float spread = brightest - luma;
    // Both worked out and one chosen: a division under a condition would keep the loop
    // from vector code.
    const float towardsWhite = headroom / (spread > 0.0f ? spread : 1.0f);
    const float a = lightness * spread <= headroom ? lightness : towardsWhite;
    const bool white = headroom <= 0.0f;
    const float scale = white ? 0.0f : a;
    const float offset = white ? 255.0f : (lightness - a) * luma;
    const std::uint32_t shaded = channelValue(scale * red + offset) | (channelValue(scale * green + offset) << 8) |
                                 (channelValue(scale * blue + offset) << 16);
    return lightness == 1.0f ? colour : shaded;
}

// The two loops of a row, each as vector code for the processor at hand: AVX2 where it
// has it, SSE2 otherwise. Both give the same bits (the same IEEE operations in the same
// order). Two short loops rather than one long one keep the pipelines full where the
// long one waited on its chain of divisions.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QUORVEL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVEL_VECTOR_CLONES
#endif

QUORVEL_VECTOR_CLONES
void lightnessOfRun(float* east, const float* north, std::size_t n, float z) {
    for (std::size_t x = 0; x < n; ++x) east[x] = lightnessOf(z * east[x], z * north[x]);
}

QUORVEL_VECTOR_CLONES
void shadeRun(std::uint32_t* colours, const float* lightness, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) colours[x] = shade(colours[x], lightness[x]);
}

QUORVEL_VECTOR_CLONES
void slopesOfRun(const std::int16_t* a, const std::int16_t* z, const std::int16_t* b, std::size_t n, SlopeFactors f,
                 bool seam, float* east, float* north) {
    // The seam: the run's first and last pixels are each other's neighbours.
    slopeAt(a, z, b, seam ? n - 1 : 0, 0, n > 1 ? 1 : 0, f, east, north);
    for (std::size_t x = 1; x + 1 < n; ++x) slopeAt(a, z, b, x - 1, x, x + 1, f, east, north);
    if (n > 1) slopeAt(a, z, b, n - 2, n - 1, seam ? 0 : n - 1, f, east, north);
}

}  // namespace

void reliefSlopes(const ReliefRow& row, std::span<float> east, std::span<float> north) {
    checkWidths(row, east.size());
    if (north.size() != east.size()) throw std::invalid_argument("relief shading: slopes of different widths");
    if (row.row.empty()) return;
    slopesOfRun(row.above.data(), row.row.data(), row.below.data(), row.row.size(), slopeFactors(row), row.seam,
                east.data(), north.data());
}

// A map finer than the grid (a step below 1 cell) samples the grid's own slopes: it is
// exaggerated as the full-size map.
ReliefShading::ReliefShading(float sampleStep)
    : exaggeration_(static_cast<float>(ExaggerationAtFullSize *
                                       std::pow(std::max(static_cast<double>(sampleStep), 1.0), ExaggerationGrowth))) {}

void ReliefShading::shadeRow(const ReliefRow& row, std::span<std::uint32_t> colours) {
    const std::size_t n = colours.size();
    east_.resize(n);
    north_.resize(n);
    reliefSlopes(row, east_, north_);
    lightnessOfRun(east_.data(), north_.data(), n, exaggeration_);
    shadeRun(colours.data(), east_.data(), n);
}

void ReliefShading::lightnessOfRow(const ReliefRow& row, std::span<float> lightness) {
    north_.resize(lightness.size());
    reliefSlopes(row, lightness, north_);
    lightnessOfRun(lightness.data(), north_.data(), lightness.size(), exaggeration_);
}

float multidirectionalLight(float p, float q) {
    const Light light = lightOf(p, q);
    return light.sloping ? light.weighted / light.weights : 1.0f;
}

float reliefLightness(float east, float north, float exaggeration) {
    return lightnessOf(exaggeration * east, exaggeration * north);
}

std::uint32_t shadedColour(std::uint32_t colour, float lightness) { return shade(colour, lightness); }

PassRowNeighbours passRowNeighbours(const GridShape& grid, std::span<const SampledRow> rows, std::size_t index) {
    const std::size_t above = index > 0 ? index - 1 : index;
    const std::size_t below = index + 1 < rows.size() ? index + 1 : index;
    return {above, below, static_cast<float>(rows[below].record - rows[above].record),
            static_cast<float>(latitudeMinutesOfRecord(grid, rows[index].record)) / 60.0f};
}

void heightsAtCells(const RowBuffer& buffers, std::int16_t layout, std::span<const std::int16_t> cells,
                    std::span<std::int16_t> heights) {
    if (cells.size() < heights.size()) throw std::invalid_argument("relief shading: fewer cells than heights");
    for (std::size_t x = 0; x < heights.size(); ++x) heights[x] = heightAt(buffers, layout, cells[x]);
}

}  // namespace quorvel
