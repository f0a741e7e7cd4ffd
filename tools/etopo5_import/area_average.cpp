#include "area_average.h"

#include "elevation_grid.h"
#include "grid_input_error.h"
#include "grid_input_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace quorvel {
namespace {

constexpr double TargetStep = 1.0 / CellsPerDegree;
constexpr int TargetRows = ElevationRows;
// The finest lattice looked for, in parts of a source cell: a grid whose cells are
// centred on the target cells' edges needs halves.
constexpr int MostParts = 12;
// How far a target edge may lie off the lattice, in lattice squares: what a geotransform's
// own rounding leaves.
constexpr double LatticeTolerance = 1e-6;
// The source cells read at a time, as many as the warper's working memory would hold.
constexpr std::size_t ReadBytes = std::size_t{16} << 20;

// One axis of the lattice: target cell k spans [first + k * width, first + (k + 1) *
// width] in 1/parts of a source cell, source cell i spans [i * parts, (i + 1) * parts].
struct Axis {
    long long first = 0, width = 0;
    int parts = 1;
};

bool onLattice(double v) { return std::abs(v - std::nearbyint(v)) <= LatticeTolerance; }

long long floorDivide(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Columns round the globe: the target's 4320 and the grid's columns span the same turn,
// so the width comes from the counts themselves, not from a rounded spacing.
std::optional<Axis> columnAxis(const SourceGrid& grid) {
    const double firstEdge = (-TargetStep / 2 - grid.west) * grid.columns / 360;
    for (int parts = 1; parts <= MostParts; ++parts) {
        const long long turn = static_cast<long long>(grid.columns) * parts;
        if (turn % GridColumns != 0 || !onLattice(firstEdge * parts)) continue;
        return Axis{std::llround(firstEdge * parts), turn / GridColumns, parts};
    }
    return std::nullopt;
}

// Rows counted from the grid's northern edge southwards, whichever way they are stored.
std::optional<Axis> rowAxis(const SourceGrid& grid) {
    const double step = std::abs(grid.rowStep);
    const double northEdge = grid.rowStep < 0 ? grid.rowOrigin : grid.rowOrigin + grid.rows * grid.rowStep;
    const double firstEdge = (northEdge - (90 + TargetStep / 2)) / step;
    const double width = TargetStep / step;
    for (int parts = 1; parts <= MostParts; ++parts) {
        if (!onLattice(firstEdge * parts) || !onLattice(width * parts)) continue;
        return Axis{std::llround(firstEdge * parts), std::llround(width * parts), parts};
    }
    return std::nullopt;
}

// The source cells of target cell k along axis, clipped to [0, count) when count is
// given, each with its whole-number weight.
template <typename Each>
void cellsOf(const Axis& axis, long long k, std::optional<long long> count, Each&& each) {
    const long long from = axis.first + k * axis.width, to = from + axis.width;
    long long first = floorDivide(from, axis.parts), last = floorDivide(to - 1, axis.parts);
    if (count) {
        first = std::max(first, 0LL);
        last = std::min(last, *count - 1);
    }
    for (long long i = first; i <= last; ++i) {
        const long long weight = std::min(to, (i + 1) * axis.parts) - std::max(from, i * axis.parts);
        if (weight > 0) each(i, weight);
    }
}

// For each source column, the target columns it lies in and its weight in each, the
// columns wrapping round the globe.
struct ColumnShares {
    std::vector<std::size_t> start;  // of source column j's shares, and one past the last
    std::vector<int> target;
    std::vector<double> weight;
};

ColumnShares columnShares(const Axis& axis, int columns) {
    std::vector<std::vector<std::pair<int, long long>>> shares(static_cast<std::size_t>(columns));
    for (int c = 0; c < GridColumns; ++c)
        cellsOf(axis, c, std::nullopt, [&](long long j, long long weight) {
            const auto wrapped = static_cast<std::size_t>(((j % columns) + columns) % columns);
            shares[wrapped].emplace_back(c, weight);
        });
    ColumnShares result;
    result.start.push_back(0);
    for (const auto& list : shares) {
        for (const auto& [c, weight] : list) {
            result.target.push_back(c);
            result.weight.push_back(static_cast<double>(weight));
        }
        result.start.push_back(result.target.size());
    }
    return result;
}

}  // namespace

bool averageOntoTargetGrid(const SourceGrid& grid, const std::string& name, bool progress, const TargetRow& row) {
    const auto columns = columnAxis(grid);
    const auto rows = rowAxis(grid);
    if (!columns || !rows) return false;
    const ColumnShares shares = columnShares(*columns, grid.columns);
    GDALRasterBandH band = GDALGetRasterBand(grid.dataset.get(), grid.band);
    // A single-precision grid stores its no-data value rounded to single precision.
    const double noData = GDALGetRasterDataType(band) == GDT_Float32 ? static_cast<float>(grid.noData) : grid.noData;
    const bool southFirst = grid.rowStep > 0;

    std::vector<double> sums(GridColumns), weights(GridColumns), heights(GridColumns), cells;
    if (progress) GDALTermProgress(0, nullptr, nullptr);
    for (int r = 0; r < TargetRows; ++r) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(weights.begin(), weights.end(), 0.0);
        std::vector<std::pair<long long, long long>> strip;  // source rows from the north, and their weights
        cellsOf(*rows, r, grid.rows, [&](long long i, long long weight) { strip.emplace_back(i, weight); });
        if (!strip.empty()) {
            const int height = static_cast<int>(strip.size());
            const long long north = strip.front().first;
            // The strip as stored: south first, its rows are read from the other end.
            const int firstStored = static_cast<int>(southFirst ? grid.rows - 1 - strip.back().first : north);
            const int chunk = static_cast<int>(std::clamp<std::size_t>(ReadBytes / sizeof(double) / height, 1, grid.columns));
            cells.resize(static_cast<std::size_t>(chunk) * height);
            for (int from = 0; from < grid.columns; from += chunk) {
                const int width = std::min(chunk, grid.columns - from);
                resetGdalMessages();
                if (GDALRasterIO(band, GF_Read, from, firstStored, width, height, cells.data(), width, height,
                                 GDT_Float64, 0, 0) != CE_None)
                    throw ImportError(name, "cannot read it: " + gdalFailure("GDAL could not read its cells"));
                for (int k = 0; k < height; ++k) {
                    const double rowWeight = static_cast<double>(strip[static_cast<std::size_t>(k)].second);
                    const int stored = southFirst ? height - 1 - k : k;
                    const double* values = cells.data() + static_cast<std::size_t>(stored) * width;
                    for (int x = 0; x < width; ++x) {
                        const double v = values[x];
                        if (std::isnan(v) || (grid.hasNoData && v == noData)) continue;
                        const auto j = static_cast<std::size_t>(from + x);
                        for (std::size_t s = shares.start[j]; s < shares.start[j + 1]; ++s) {
                            const double weight = shares.weight[s] * rowWeight;
                            sums[static_cast<std::size_t>(shares.target[s])] += v * weight;
                            weights[static_cast<std::size_t>(shares.target[s])] += weight;
                        }
                    }
                }
            }
        }
        for (int c = 0; c < GridColumns; ++c) {
            const auto i = static_cast<std::size_t>(c);
            heights[i] = weights[i] > 0 ? sums[i] / weights[i] * grid.scale + grid.offset
                                        : std::numeric_limits<double>::quiet_NaN();
        }
        row(r, heights.data());
        if (progress) GDALTermProgress(double(r + 1) / TargetRows, nullptr, nullptr);
    }
    return true;
}

}  // namespace quorvel
