/*
 * Turns map settings into a region and a picture height, and a region into the block of grid cells
 * a map of it needs. sampleRegion picks a resolution level and works out, for every pixel column
 * and row, an index into one rectangular block; readRegionBlock then has a GridSource fill that
 * block. The level and block position only mean something for the list of levels the sampling was
 * made from, so the source must offer the same list. sampleRegion takes its region as given;
 * regionFault is the separate test of bounds.
 */
#include "region_sampling.h"

#include "elevation_file.h"
#include "map_request.h"
#include "map_row_colours.h"
#include "map_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quorvel {

// Values sit at cell centres, so the edges lie half a cell beyond the first and last value. On a
// wrapping grid that could pass a pole, hence the clamps: 2160 rows at 12 cells a degree from
// latitude 90 give a north of 90, not 90.04, and a south of about -89.96.
GeoRegion gridRegionOf(const GridShape& grid, double centre) {
    if (grid.wraps) {
        const double south = std::max(-90.0, grid.firstLatitude - (grid.rows - 0.5) / grid.cellsPerDegree);
        const double north = std::min(90.0, grid.firstLatitude + 0.5 / grid.cellsPerDegree);
        return {centre - 180.0, centre + 180.0, south, north};
    }
    const double half = 0.5 / grid.cellsPerDegree;
    return {grid.firstLongitude - half, grid.firstLongitude - half + grid.columns / grid.cellsPerDegree,
            grid.firstLatitude + half - grid.rows / grid.cellsPerDegree, grid.firstLatitude + half};
}

// An explicit region wins over the whole grid. With none the result is empty, and mapHeightFor
// then falls back on the grid's own proportions.
std::optional<GeoRegion> mapRegionOf(const MapSettings& settings) {
    if (settings.Region) return settings.Region;
    if (settings.Source && settings.Projection == WorldProjection::PlateCarree)
        return gridRegionOf(settings.Grid, settings.CentreLongitude);
    return std::nullopt;
}

int mapHeightFor(const MapSettings& settings) {
    if (settings.MapHeight) return *settings.MapHeight;
    if (const auto region = mapRegionOf(settings)) return regionHeightFor(*region, settings.MapWidth);
    // Multiplying before dividing matters in whole numbers: 1000 * 2160 / 4320 is 500, while 2160
    // / 4320 alone would be 0.
    return settings.MapWidth * settings.Grid.rows / settings.Grid.columns;
}

MapView mapViewOf(const MapSettings& settings) {
    return {projectionOf(settings), mapRegionOf(settings), settings.MapWidth,
            mapHeightFor(settings)};
}

// Takes the last level whose cells are no wider than a pixel, so the levels must run from fine to
// coarse; level 0 stands when none of the others qualifies. With 60, 30 and 15 cells a degree and
// pixels of 0.05 degrees, level 1 is chosen (0.033 fits, 0.067 does not). The tiny tolerance lets
// a cell exactly as wide as the pixel count despite rounding.
int levelForPixel(const std::vector<GridShape>& levels, double pixelDegrees) {
    int chosen = 0;
    for (std::size_t k = 1; k < levels.size(); ++k)
        if (1.0 / levels[k].cellsPerDegree <= pixelDegrees * (1.0 + 1e-9)) chosen = static_cast<int>(k);
    return chosen;
}

namespace {

// The index of the cell holding a position given in cells from the first value: the
// nearest value, the eastern or southern one on an edge between two.
int cellHolding(double position) { return static_cast<int>(std::floor(position + 0.5)); }

}  // namespace

RegionSampling sampleRegion(const std::vector<GridShape>& levels, const GeoRegion& region, int width, int height) {
    RegionSampling s;
    s.region = region;
    s.width = width;
    s.height = height;
    // The finer of the two directions decides, so that neither is drawn from cells wider than its
    // pixels.
    const double pixelDegrees = std::min(region.longitudeSpan() / width, region.latitudeSpan() / height);
    s.level = levelForPixel(levels, pixelDegrees);
    // A block's columns are counted in 16 bits, as a row's cells are: a level whose
    // block would be wider gives way to the next coarser one.
    for (;; ++s.level) {
        s.grid = levels[static_cast<std::size_t>(s.level)];
        const GridShape& g = s.grid;
        // Refilled on each pass, because a level given up as too wide has already left its own row
        // numbers here.
        s.rows.assign(static_cast<std::size_t>(height), -1);
        std::vector<int> columns(static_cast<std::size_t>(width));
        int firstColumn = std::numeric_limits<int>::max(), lastColumn = std::numeric_limits<int>::min();
        for (int x = 0; x < width; ++x) {
            int c = cellHolding((s.longitudeAt(x) - g.firstLongitude) * g.cellsPerDegree);
            if (g.wraps) {
                // Within a turn of the grid's own columns, so that the block is read round it.
                c = ((c % g.columns) + g.columns) % g.columns;
            } else if (c < 0 || c >= g.columns) {
                // Marks a pixel column off the grid; the marks are passed over when the block's
                // extent is measured. cellHolding floors, so a position of -0.6 gives -1 and lands
                // here instead of being cut to cell 0.
                c = std::numeric_limits<int>::min();
            }
            columns[static_cast<std::size_t>(x)] = c;
        }
        // A region across the grid's first column: its columns climb to the grid's end
        // and start again, so the block starts where the region does and runs on.
        if (g.wraps && width > 0)
            for (int x = 1; x < width; ++x)
                while (columns[static_cast<std::size_t>(x)] < columns[static_cast<std::size_t>(x) - 1])
                    columns[static_cast<std::size_t>(x)] += g.columns;
        // On a wrapping grid the columns may now run past the grid's end: 4318, 4319, 0, 1 of 4320
        // have become 4318 to 4321, a block of four columns and not of the whole row.
        for (int c : columns)
            if (c != std::numeric_limits<int>::min()) {
                firstColumn = std::min(firstColumn, c);
                lastColumn = std::max(lastColumn, c);
            }
        int firstRow = std::numeric_limits<int>::max(), lastRow = std::numeric_limits<int>::min();
        for (int y = 0; y < height; ++y) {
            const int r = cellHolding((g.firstLatitude - s.latitudeAt(y)) * g.cellsPerDegree);
            if (r < 0 || r >= g.rows) continue;
            s.rows[static_cast<std::size_t>(y)] = r;
            firstRow = std::min(firstRow, r);
            lastRow = std::max(lastRow, r);
        }
        // The extents start inverted, so a first above its last means that no pixel column, or no
        // pixel row, met the grid.
        const bool empty = firstColumn > lastColumn || firstRow > lastRow;
        const long blockColumns = empty ? 0 : static_cast<long>(lastColumn) - firstColumn + 1;
        if (blockColumns > std::numeric_limits<std::int16_t>::max() && s.level + 1 < static_cast<int>(levels.size()))
            continue;
        // Reached only at the coarsest level, where there is nothing left to give way to.
        if (blockColumns > std::numeric_limits<std::int16_t>::max())
            throw std::runtime_error("a region map of " + std::to_string(width) + " pixels needs a row of " +
                                     std::to_string(blockColumns) + " cells, more than one row can hold");
        s.firstColumn = empty ? 0 : firstColumn;
        s.firstRow = empty ? 0 : firstRow;
        s.blockColumns = static_cast<int>(blockColumns);
        s.blockRows = empty ? 0 : lastRow - firstRow + 1;
        s.columns.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            const int c = columns[static_cast<std::size_t>(x)];
            // Indices now count from the block's first column; with at most 32767 columns the
            // largest is 32766, which fits 16 bits.
            s.columns[static_cast<std::size_t>(x)] =
                empty || c == std::numeric_limits<int>::min() ? OutsideWorld : static_cast<std::int16_t>(c - s.firstColumn);
        }
        for (int& r : s.rows)
            if (r >= 0) r = empty ? -1 : r - s.firstRow;
        // Cells a pixel at the level finally chosen: 10 degrees over 100 pixels at 12 cells a
        // degree is 1.2.
        s.columnStep = static_cast<float>(region.longitudeSpan() / width * g.cellsPerDegree);
        s.rowStep = static_cast<float>(region.latitudeSpan() / height * g.cellsPerDegree);
        return s;
    }
}

namespace {

// The ETOPO5 file's records as a grid: each record read whole, the row's cells taken
// round it from the file's first value.
class Etopo5Grid final : public GridSource {
public:
    Etopo5Grid(const MapSettings& settings, RecordFile& file)
        : path_(settings.ElevationPath), levels_{settings.Grid}, layout_(settings.FileLayout), file_(file) {}

    const std::filesystem::path& path() const override { return path_; }
    const std::vector<GridShape>& levels() const override { return levels_; }
    std::optional<std::int16_t> noData() const override { return std::nullopt; }

    // The level goes unnamed because this source has just one. Rows count from 0 here and records
    // from 1, hence the row + 1 below.
    void readBlockInto(int, int firstRow, int rows, int firstColumn, int columns, std::int16_t* block) const override {
        const GridShape& grid = levels_.front();
        RowBuffer record;
        for (int r = 0; r < rows; ++r) {
            const int row = firstRow + r;
            std::int16_t* out = block + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
            if (row < 0 || row >= grid.rows) {
                std::fill(out, out + columns, MissingHeight);
                continue;
            }
            readRow(file_, grid, row + 1, record);
            for (int c = 0; c < columns; ++c) {
                // The second modulo brings negative columns round too: of 4320, column 4321
                // becomes 1 and -1 becomes 4319.
                const int cell = (((firstColumn + c) % grid.columns) + grid.columns) % grid.columns;
                out[c] = heightAt(record, layout_, cell);
            }
        }
    }

private:
    std::filesystem::path path_;
    std::vector<GridShape> levels_;
    std::int16_t layout_;
    RecordFile& file_;
};

}  // namespace

// The source keeps a reference to the file, so the file must outlive it.
std::unique_ptr<GridSource> etopo5GridSource(const MapSettings& settings, RecordFile& file) {
    return std::make_unique<Etopo5Grid>(settings, file);
}

// Returns null when the region met no cell; otherwise the block lies row after row, blockColumns
// values to each.
std::unique_ptr<std::int16_t[]> readRegionBlock(const GridSource& source, const RegionSampling& sampling) {
    if (sampling.blockRows == 0 || sampling.blockColumns == 0) return {};
    // Left uninitialised here: the reader's threads write every value.
    std::unique_ptr<std::int16_t[]> block(
        new std::int16_t[static_cast<std::size_t>(sampling.blockRows) * static_cast<std::size_t>(sampling.blockColumns)]);
    source.readBlockInto(sampling.level, sampling.firstRow, sampling.blockRows, sampling.firstColumn,
                         sampling.blockColumns, block.get());
    return block;
}

// Returns the first fault found, or nothing for a usable region. The finiteness test has to come
// first, since comparisons with NaN are false and would let it through the range tests.
std::optional<std::string> regionFault(const GeoRegion& r, const GridShape& grid) {
    for (double v : {r.west, r.east, r.south, r.north})
        if (!std::isfinite(v)) return "its bounds must be numbers";
    if (r.south < -90.0 || r.north > 90.0) return "its latitudes must lie from -90 to 90";
    if (r.south >= r.north) return "its south must lie below its north";
    if (r.west < -360.0 || r.west > 360.0 || r.east < -360.0 || r.east > 360.0)
        return "its longitudes must lie from -360 to 360";
    if (r.west == r.east) return "its west and east must differ";
    if (!grid.wraps) {
        if (r.east < r.west) return "it crosses the antimeridian, which a grid that does not go round the globe cannot";
        // The centre given is irrelevant, as a grid that does not wrap ignores it. A region that
        // merely touches the grid's edge counts as outside.
        const GeoRegion g = gridRegionOf(grid, 0.0);
        if (r.east <= g.west || r.west >= g.east || r.north <= g.south || r.south >= g.north)
            return "it lies wholly outside the grid";
    } else if (r.longitudeSpan() > 360.0) {
        // Still needed after the range test: -360 and 360 each pass it, yet lie two turns apart.
        return "it spans more than a turn of the globe";
    }
    return std::nullopt;
}

}  // namespace quorvel
