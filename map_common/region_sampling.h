#pragma once

#include "grid_source.h"
#include "map_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

struct MapSettings;
class RecordFile;

// The part of the globe a grid covers: each value stands for the cell around it, so
// the outer edges lie half a cell beyond the outer values. A grid that wraps covers
// every longitude; its region is given from half a turn west of `centre`.
GeoRegion gridRegionOf(const GridShape& grid, double centre);

// The region a map shows in the equidistant cylindrical projection: the settings' own,
// or, for a grid read through a raster library and drawn in the plate carree, the whole
// grid about the map's centre. None for the world maps of the ETOPO5 file, which keep
// their own sampling, and for the projected world maps.
std::optional<GeoRegion> mapRegionOf(const MapSettings& settings);

// The level a map takes of a grid's levels (finest first) for pixels `pixelDegrees`
// wide: the coarsest whose cell is no wider than the pixel, the full resolution when
// the pixel is finer than every cell.
int levelForPixel(const std::vector<GridShape>& levels, double pixelDegrees);

// Which cell makes each pixel of a region map of width x height pixels: pixel (i, j)
// has its centre at west + (i + 0.5) x the longitude span / width, north - (j + 0.5) x
// the latitude span / height, and takes the level's cell that holds that point (the
// nearest value). The cells a map needs are read as one block of the level, from
// firstRow and firstColumn on; rows and columns here count from the block's.
struct RegionSampling {
    GeoRegion region;
    int width = 0, height = 0;
    int level = 0;
    GridShape grid;                   // the level's shape
    int firstRow = 0, firstColumn = 0;  // the block's first cell in the level
    int blockRows = 0, blockColumns = 0;
    std::vector<int> rows;              // per picture row: its block row, or -1 beyond the grid
    std::vector<std::int16_t> columns;  // per picture column: its block column, or OutsideWorld
    float rowStep = 0, columnStep = 0;  // cells of the level from one pixel to the next

    double longitudeAt(int x) const { return region.west + (x + 0.5) * region.longitudeSpan() / width; }
    double latitudeAt(int y) const { return region.north - (y + 0.5) * region.latitudeSpan() / height; }
};
RegionSampling sampleRegion(const std::vector<GridShape>& levels, const GeoRegion& region, int width, int height);

// The ETOPO5 file as a grid of one level, its heights given in metres whichever the
// layout: what a region map reads from it.
std::unique_ptr<GridSource> etopo5GridSource(const MapSettings& settings, RecordFile& file);

// A block of the grid a pass reads: the one the map names, its values from the settings'
// grid (the raster library's, or the ETOPO5 file through etopo5GridSource).
std::unique_ptr<std::int16_t[]> readRegionBlock(const GridSource& source, const RegionSampling& sampling);

// Whether a region is one a map can show of the grid: numbers, south below north, within
// the poles, west and east within a turn of Greenwich, and on a grid that does not wrap,
// not wholly outside it. The reason when not, for a message.
std::optional<std::string> regionFault(const GeoRegion& region, const GridShape& grid);

}  // namespace quorvel
