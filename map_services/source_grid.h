#pragma once

#include <gdal.h>

#include <array>
#include <string>

namespace quorvel {

// A GDAL dataset open for reading, closed with its owner.
class GdalDataset {
public:
    GdalDataset() = default;
    explicit GdalDataset(GDALDatasetH handle) : handle_(handle) {}
    GdalDataset(GdalDataset&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    GdalDataset& operator=(GdalDataset&& other) noexcept;
    GdalDataset(const GdalDataset&) = delete;
    GdalDataset& operator=(const GdalDataset&) = delete;
    ~GdalDataset();
    GDALDatasetH get() const noexcept { return handle_; }

private:
    GDALDatasetH handle_ = nullptr;
};

// Which grids a tool takes: etopo5-import fills the whole globe, quorvel-prepare keeps
// a grid's own extent.
enum class Coverage { GlobalOnly, GlobalOrRegional };

// Where one band of a longitude-latitude grid lies: its columns, each columnStep wide,
// run east from west (for a global grid round the whole globe, a last column that
// repeats the first meridian left out), its rows from rowOrigin by rowStep (negative
// when the first row is the northern one).
struct SourceGrid {
    GdalDataset dataset;
    int band = 1;
    bool global = false;
    // The dataset's own size and geotransform, as stored.
    int width = 0, height = 0;
    std::array<double, 6> geoTransform{};
    int columns = 0;  // the columns used, without a repeated meridian
    int rows = 0;
    double west = 0, columnStep = 0;
    double rowOrigin = 0, rowStep = 0;
    // Stored value v stands for the height v * scale + offset in metres (packed grids,
    // and grids in kilometres or feet).
    double scale = 1, offset = 0;
    bool hasNoData = false;
    double noData = 0;
};

// Opens name with GDAL and checks that the band asked for (0: the only one) is a
// longitude-latitude grid (global, or as coverage allows, regional), no finer than one
// arc-second, of heights in metres, kilometres or feet; throws ImportError naming the
// dataset and, for a grid that is not, what it covers.
SourceGrid openSourceGrid(const std::string& name, int band, Coverage coverage = Coverage::GlobalOnly);

}  // namespace quorvel
