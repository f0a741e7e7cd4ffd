#pragma once

#include "elevation_file.h"
#include "map_projection.h"
#include "map_row_colours.h"
#include "map_settings.h"
#include "sample_readout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// How a projected world lies in a picture of width x height pixels: the world's
// half-width along the equator xMax and half-height at the pole yMax, in metres, and the
// scale that fits both, in pixels per metre. The world is centred; a pixel's position is
// that of its centre.
struct ProjectedFit {
    int width = 0;
    int height = 0;
    double xMax = 0.0;
    double yMax = 0.0;
    double scale = 0.0;

    double pixelX(int column) const { return (column + 0.5 - width / 2.0) / scale; }
    double pixelY(int row) const { return (height / 2.0 - row - 0.5) / scale; }
    // The picture's geotransform in the projection's metres, as GIS tools place it.
    std::array<double, 6> geoTransform() const {
        return {-width / (2.0 * scale), 1.0 / scale, 0.0, height / (2.0 * scale), 0.0, -1.0 / scale};
    }
};

// A sample position within this of a half between two samples takes the higher index:
// PROJ's inverse lands a hair either side of a half that the exact position lies on.
inline constexpr double HalfSampleTolerance = 1e-9;

// The nearest whole index to a sample position, halves (within the tolerance) upwards.
// Truncation is floor for the non-negative, and one less for the rest: the positions of
// a map lie far within an int.
inline int nearestSampleIndex(double position) {
    const double v = position + 0.5 + HalfSampleTolerance;
    const int t = static_cast<int>(v);
    return t - (v < t ? 1 : 0);
}

// The record (from 1) of the grid nearest to a latitude in degrees.
inline int recordOfLatitude(const GridShape& grid, double latitude) {
    const int index = nearestSampleIndex((grid.firstLatitude - latitude) * grid.cellsPerDegree);
    return (index < 0 ? 0 : index > grid.rows - 1 ? grid.rows - 1 : index) + 1;
}

// One picture row of a projected map. These projections keep parallels straight and
// spread evenly along them, so a row is one latitude and so one record, and the
// longitude grows by the same amount from pixel to pixel.
struct ProjectedRow {
    int record = 0;             // from 1; 0 for a row wholly outside the world
    int first = 0, last = -1;   // the pixels inside the world, first to last
    double latitude = 0.0;      // degrees
    double degreesPerMetre = 0.0;  // longitude east of the centre per metre of x
};

// The sample behind one pixel: its record (from 1) and its cell in the layout's row.
struct ProjectedSample {
    int record;
    std::int16_t cell;
};

// A pixel of a map whose parallels curve: the sample behind it as one number, the
// grid's values counted row after row, (record - 1) * recordValues + cell; or this,
// outside the world.
inline constexpr std::int32_t OutsidePixel = -1;

// Where the pixels of a map whose parallels curve lie on the Earth, worked out with the
// map's centre on Greenwich: each pixel's latitude and its longitude east of the centre,
// in degrees, row after row; NaN for a pixel outside the world. Turning the map about
// the Earth's axis only adds to the longitudes, so one set serves every centre longitude.
struct PixelPositions {
    std::vector<double> latitude, east;
};

// The samples behind pixels [first, first + out.size()) of a curved map centred on
// `centre`, from their positions: the nearest record to the latitude, the nearest cell
// to the longitude round the grid, halves as nearestSampleIndex takes them.
inline void samplesAtPositions(const GridShape& grid, double centre, std::span<const double> latitude,
                        std::span<const double> east, std::span<std::int32_t> out) {
    const double shift = centre - grid.firstLongitude;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::isnan(latitude[i])) {
            out[i] = OutsidePixel;
            continue;
        }
        const int record = recordOfLatitude(grid, latitude[i]);
        int cell = nearestSampleIndex((shift + east[i]) * grid.cellsPerDegree) % grid.columns;
        if (cell < 0) cell += grid.columns;
        out[i] = (record - 1) * grid.recordValues + cell;
    }
}

// Which record and cell make each pixel of a projected map, row by row from the top.
// A map whose parallels are straight keeps one latitude, so one record, a row, and the
// drawing pass reads one record a row, in order down the picture (records never go back
// up). Any other map has a sample of its own for every pixel. Built by sampleWorld()
// (world_projection.h); what is here needs no PROJ, so the pass and the readout use it
// as they find it.
class ProjectedSampling {
public:
    ProjectedSampling() = default;
    ProjectedSampling(MapProjection map, ProjectedFit fit, const GridShape& grid, std::vector<ProjectedRow> rows)
        : map_(map), fit_(fit), grid_(grid), rows_(std::move(rows)) {}
    // A curved map's: pixels holds width x height samples (OutsidePixel outside).
    ProjectedSampling(MapProjection map, ProjectedFit fit, const GridShape& grid,
                      std::shared_ptr<const std::vector<std::int32_t>> pixels)
        : map_(map), fit_(fit), grid_(grid), pixels_(std::move(pixels)) {}

    const MapProjection& map() const noexcept { return map_; }
    const ProjectedFit& fit() const noexcept { return fit_; }
    const GridShape& grid() const noexcept { return grid_; }
    // A straight-parallel map's rows; none for a curved map.
    const std::vector<ProjectedRow>& rows() const noexcept { return rows_; }
    // Whether every pixel has its own sample (pixelRow), rather than each row (rows).
    bool curved() const noexcept { return pixels_ != nullptr; }
    int height() const noexcept { return curved() ? fit_.height : static_cast<int>(rows_.size()); }
    // A curved map's samples of picture row y, a pixel each.
    std::span<const std::int32_t> pixelRow(int y) const {
        const auto width = static_cast<std::size_t>(fit_.width);
        return {pixels_->data() + static_cast<std::size_t>(y) * width, width};
    }

    // The unwrapped longitude of a pixel's centre on its row, in degrees.
    double longitudeAt(const ProjectedRow& row, int column) const {
        return map_.centre + fit_.pixelX(column) * row.degreesPerMetre;
    }
    // The cell behind pixel (x, y), or OutsideWorld.
    std::int16_t cellAt(int x, int y) const {
        if (curved()) {
            const auto sample = sampleAt(x, y);
            return sample ? sample->cell : OutsideWorld;
        }
        if (y < 0 || y >= static_cast<int>(rows_.size())) return OutsideWorld;
        const ProjectedRow& row = rows_[static_cast<std::size_t>(y)];
        if (x < row.first || x > row.last) return OutsideWorld;
        return lineOf(row).cellAt(x);
    }
    // The cells of a whole row, one a pixel, OutsideWorld outside the world: what the
    // drawing pass reads from the row's record. out holds the picture's width.
    void fillRowCells(int y, std::span<std::int16_t> out) const {
        const ProjectedRow& row = rows_.at(static_cast<std::size_t>(y));
        const int width = static_cast<int>(out.size());
        const int first = std::min(row.first, width), last = std::min(row.last, width - 1);
        const RowLine line = lineOf(row);
        for (int x = 0; x < first; ++x) out[static_cast<std::size_t>(x)] = OutsideWorld;
        for (int x = first; x <= last; ++x) out[static_cast<std::size_t>(x)] = line.cellAt(x);
        for (int x = std::max(last + 1, first); x < width; ++x) out[static_cast<std::size_t>(x)] = OutsideWorld;
    }
    // Cells a pixel along row y: the step a shading of the row's heights works with.
    double cellStepAt(int y) const {
        return std::abs(lineOf(rows_.at(static_cast<std::size_t>(y))).step);
    }
    std::optional<ProjectedSample> sampleAt(int x, int y) const {
        if (curved()) {
            if (x < 0 || x >= fit_.width || y < 0 || y >= fit_.height) return std::nullopt;
            const std::int32_t at = pixelRow(y)[static_cast<std::size_t>(x)];
            if (at == OutsidePixel) return std::nullopt;
            return ProjectedSample{at / grid_.recordValues + 1, static_cast<std::int16_t>(at % grid_.recordValues)};
        }
        const std::int16_t cell = cellAt(x, y);
        if (cell == OutsideWorld) return std::nullopt;
        return ProjectedSample{rows_[static_cast<std::size_t>(y)].record, cell};
    }

private:
    // A row's cell positions (in cells from the record's first) grow by the same step
    // from pixel to pixel: the nearest cell to pixel x is the whole part of
    // x step + shifted, taken round the row, where shifted holds the row's first
    // position, the half and its tolerance, and a turn. The longitudes of a map lie
    // within 360 degrees either side of Greenwich, so with the turn every value is
    // positive (truncation is the floor) and less than three turns.
    struct RowLine {
        double step, shifted;
        int turn;  // the grid's cells round a parallel
        std::int16_t cellAt(int x) const {
            const int c = static_cast<int>(x * step + shifted);
            return static_cast<std::int16_t>(c - (c >= 2 * turn ? 2 * turn : c >= turn ? turn : 0));
        }
    };
    RowLine lineOf(const ProjectedRow& row) const {
        const double step = row.degreesPerMetre / fit_.scale * grid_.cellsPerDegree;
        const double origin =
            (map_.centre - grid_.firstLongitude) * grid_.cellsPerDegree + (0.5 - fit_.width / 2.0) * step;
        return {step, origin + 0.5 + HalfSampleTolerance + grid_.columns, grid_.columns};
    }

    MapProjection map_;
    ProjectedFit fit_;
    GridShape grid_;
    std::vector<ProjectedRow> rows_;
    std::shared_ptr<const std::vector<std::int32_t>> pixels_;
};

// For a pass that shades a projected map: the picture rows that stand around row y (a
// row inside the world), sampled at y's own cells, so that the slopes are those under its
// pixels; at the world's top and bottom edge the row itself stands in, as at the plain
// map's. run is the part of the row's cells that shows the world.
struct ProjectedRowNeighbours {
    int above, below;  // picture rows
    float recordSpan;  // the distance from above to below, in records
    float cellStep;
    float latitude;
    std::span<const std::int16_t> run;
};
ProjectedRowNeighbours projectedRowNeighbours(const ProjectedSampling& sampling, int y,
                                              std::span<const std::int16_t> cells);

// The pointer readout of a projected map: the sample behind pixel (x, y) of the map
// drawn with these settings and this sampling, read from the settings' file. Nothing
// outside the world, or when the file cannot be read.
std::optional<SampleReading> readProjectedSampleAt(const MapSettings& drawn, const ProjectedSampling& sampling,
                                                   int x, int y);

}  // namespace quorvel
