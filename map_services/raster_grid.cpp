#include "raster_grid.h"

#include "gdal_support.h"
#include "grid_geometry.h"
#include "grid_levels.h"
#include "height_units.h"
#include "side_by_side.h"

#include <gdal.h>
#include <gdal_frmts.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {


// A height in a converted block must fit Int16 without taking its lowest value, which
// stands for the cells without data.
constexpr double LowestHeight = MissingHeight + 1;
constexpr double HighestHeight = INT16_MAX;

std::runtime_error refusal(const std::filesystem::path& path, const std::string& what) {
    return std::runtime_error(path.string() + ": " + what);
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Once, on whichever thread comes first. A static's guard rather than std::call_once,
// whose thread-local state would tie the module to the dynamic loader by name.
void registerEveryDriver() {
    [[maybe_unused]] static const bool registered = (GDALAllRegister(), true);
}

// GDAL's GeoTIFF driver takes the threads that decode a read's tiles from this option
// when a file is opened, and opens an external overview file with them as well.
class DecodingThreads {
public:
    explicit DecodingThreads(int threads) {
        const char* before = CPLGetThreadLocalConfigOption("GDAL_NUM_THREADS", nullptr);
        if (before) before_ = before;
        CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS",
                                      threads <= 0 ? "ALL_CPUS" : std::to_string(threads).c_str());
    }
    ~DecodingThreads() {
        CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", before_ ? before_->c_str() : nullptr);
    }
    DecodingThreads(const DecodingThreads&) = delete;
    DecodingThreads& operator=(const DecodingThreads&) = delete;

private:
    std::optional<std::string> before_;
};

struct Level {
    GridShape shape;
    GDALRasterBandH band = nullptr;
    int overview = -1;  // the band's overview it is, -1 for the band itself
    int width = 0;  // the band's columns, which a wrapping grid may repeat one of
    int height = 0;
};

class RasterGrid final : public GridSource {
public:
    RasterGrid(std::filesystem::path path, const RasterGridOptions& options);
    ~RasterGrid() override {
        if (dataset_) GDALClose(dataset_);
    }
    RasterGrid(const RasterGrid&) = delete;
    RasterGrid& operator=(const RasterGrid&) = delete;

    const std::filesystem::path& path() const override { return path_; }
    const std::vector<GridShape>& levels() const override { return shapes_; }
    std::optional<std::int16_t> noData() const override { return noData_; }
    void readBlockInto(int level, int firstRow, int rows, int firstColumn, int columns,
                       std::int16_t* into) const override;

private:
    void open();
    void placeLevels(GDALRasterBandH band, const double (&gt)[6]);
    void readHeights();
    // Columns [column, column + count) of the level's band, rows [row, row + rows), into
    // the block at `into`, whose rows are `lineValues` apart.
    void readRun(const Level& level, int row, int rows, int column, int count, std::int16_t* into,
                 int lineValues) const;
    bool readInStrips(const Level& level, int row, int rows, int column, int count, std::int16_t* into,
                      int lineValues) const;

    std::filesystem::path path_;
    RasterGridOptions options_;
    GDALDatasetH dataset_ = nullptr;
    std::vector<Level> levels_;
    std::vector<GridShape> shapes_;
    std::optional<std::int16_t> noData_;
    // How the band's values become metres; direct_ when they are metres in Int16 already.
    bool direct_ = true;
    double scale_ = 1, offset_ = 0;
    std::optional<double> bandNoData_;
};

RasterGrid::RasterGrid(std::filesystem::path path, const RasterGridOptions& options)
    : path_(std::move(path)), options_(options) {
    try {
        open();
    } catch (...) {
        if (dataset_) GDALClose(dataset_);
        throw;
    }
}

void RasterGrid::open() {
    QuietGdal quiet;
    DecodingThreads threads(options_.decodingThreads);
    // A prepared grid is a GeoTIFF: its driver alone opens it, without the time every
    // other driver takes to register (their plugins' libraries among them).
    GDALRegister_GTiff();
    static const char* const geoTiffOnly[] = {"GTiff", nullptr};
    dataset_ = GDALOpenEx(path_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, geoTiffOnly, nullptr, nullptr);
    if (!dataset_) {
        CPLErrorReset();
        registerEveryDriver();
        dataset_ = GDALOpenEx(path_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr,
                              nullptr, nullptr);
    }
    if (!dataset_) {
        // Only now, as GDAL also opens names that are no file (a netCDF file's variable,
        // a grid over the network).
        std::error_code error;
        const auto status = std::filesystem::status(path_, error);
        if (status.type() == std::filesystem::file_type::not_found) throw refusal(path_, "no such file");
        if (std::filesystem::is_directory(status)) throw refusal(path_, "a folder, not a grid");
        throw gdalFailure(path_.string() + ": not a raster grid GDAL reads");
    }
    if (GDALGetRasterCount(dataset_) < 1) {
        char** grids = GDALGetMetadata(dataset_, "SUBDATASETS");
        std::string names;
        for (char** item = grids; item && *item; ++item) {
            const std::string entry = *item;
            const auto equals = entry.find('=');
            if (equals != std::string::npos && equals >= 5 && entry.compare(equals - 5, 5, "_NAME") == 0)
                names += (names.empty() ? "" : ", ") + entry.substr(equals + 1);
        }
        if (!names.empty()) throw refusal(path_, "it holds several grids; give one of them: " + names);
        throw refusal(path_, "it holds no raster grid");
    }

    double gt[6] = {};
    if (GDALGetGeoTransform(dataset_, gt) != CE_None)
        throw refusal(path_, "it does not say where its cells lie on the globe");
    if (gt[2] != 0 || gt[4] != 0) throw refusal(path_, "its grid is rotated against the meridians");
    if (gt[1] <= 0) throw refusal(path_, "its columns run from east to west");
    if (gt[5] >= 0)
        throw refusal(path_, "its rows run from south to north; turn it north up with gdalwarp " + path_.string() +
                                 " NORTH-UP.tif");

    const int width = GDALGetRasterXSize(dataset_), height = GDALGetRasterYSize(dataset_);
    const double east = gt[0] + gt[1] * width, south = gt[3] + gt[5] * height;
    if (OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset_)) {
        if (!OSRIsGeographic(srs)) {
            const char* name = OSRGetName(srs);
            throw refusal(path_, std::string("it is in the projected coordinate system ") +
                                     (name ? name : "without a name") +
                                     ", not in longitudes and latitudes; warp it with gdalwarp -t_srs EPSG:4326");
        }
        char* units = nullptr;
        const double radians = OSRGetAngularUnits(srs, &units);
        if (std::abs(radians - std::numbers::pi / 180) > 1e-12)
            throw refusal(path_, std::string("its angles are in ") + (units ? units : "unknown units") +
                                     ", not degrees");
    } else {
        // A grid without a coordinate system (ferret's netCDF files have none) is taken
        // for longitudes and latitudes on WGS 84 when its extent fits them: a cell past
        // the edges for a grid whose values lie on them, and once round from any
        // meridian (ferret's grids start at 20E).
        const double slackX = gt[1], slackY = -gt[5];
        if (gt[0] < -180 - slackX || gt[0] >= 360 || east > std::max(360.0, gt[0] + 360) + slackX ||
            south < -90 - slackY || gt[3] > 90 + slackY)
            throw refusal(path_, "it has no coordinate system, and its extent (" + number(gt[0]) + " to " +
                                     number(east) + " east, " + number(south) + " to " + number(gt[3]) +
                                     " north) is not one of longitudes and latitudes");
    }

    GDALRasterBandH band = GDALGetRasterBand(dataset_, 1);
    if (GDALGetOverviewCount(band) == 0 && (width > LargestGridWithoutOverviews || height > LargestGridWithoutOverviews)) {
        const std::string name = path_.string();
        throw refusal(path_, std::to_string(width) + " x " + std::to_string(height) +
                                 " cells and no overviews; a map of it would read the whole grid. Prepare it once "
                                 "with quorvel-prepare " + name + " PREPARED.tif");
    }
    placeLevels(band, gt);
    readHeights();
}

// The band's levels, finest first, each placed by gridLevelShapes.
void RasterGrid::placeLevels(GDALRasterBandH band, const double (&gt)[6]) {
    const char* area = GDALGetMetadataItem(dataset_, GDALMD_AREA_OR_POINT, nullptr);
    const auto registration = area && EQUAL(area, GDALMD_AOP_POINT) ? GridRegistration::GridLines
                                                                    : GridRegistration::CellCentred;
    std::vector<std::pair<GDALRasterBandH, int>> bands{{band, -1}};
    for (int i = 0; i < GDALGetOverviewCount(band); ++i)
        if (GDALRasterBandH overview = GDALGetOverview(band, i)) bands.push_back({overview, i});
    std::stable_sort(bands.begin() + 1, bands.end(), [](const auto& a, const auto& b) {
        return GDALGetRasterBandXSize(a.first) > GDALGetRasterBandXSize(b.first);
    });
    std::vector<LevelSize> sizes;
    for (const auto& [levelBand, overview] : bands)
        sizes.push_back({GDALGetRasterBandXSize(levelBand), GDALGetRasterBandYSize(levelBand)});
    try {
        shapes_ = gridLevelShapes(gt, registration, sizes);
    } catch (const std::invalid_argument& bad) {
        throw refusal(path_, bad.what());
    }
    for (std::size_t i = 0; i < bands.size(); ++i)
        levels_.push_back({shapes_[i], bands[i].first, bands[i].second, sizes[i].width, sizes[i].height});
}

void RasterGrid::readHeights() {
    GDALRasterBandH band = levels_.front().band;
    const char* unit = GDALGetRasterUnitType(band);
    const auto metres = metresPerUnit(unit);
    if (!metres)
        throw refusal(path_, std::string("its heights are in '") + unit +
                                 "', not in metres, kilometres, feet or US survey feet");
    int set = 0;
    scale_ = GDALGetRasterScale(band, &set);
    if (!set) scale_ = 1;
    offset_ = GDALGetRasterOffset(band, &set);
    if (!set) offset_ = 0;
    const double value = GDALGetRasterNoDataValue(band, &set);
    if (set) bandNoData_ = value;
    const GDALDataType type = GDALGetRasterDataType(band);
    direct_ = type == GDT_Int16 && scale_ == 1 && offset_ == 0 && *metres == 1;
    scale_ *= *metres;
    offset_ *= *metres;
    if (direct_) {
        if (bandNoData_ && *bandNoData_ == std::nearbyint(*bandNoData_) && *bandNoData_ >= INT16_MIN &&
            *bandNoData_ <= INT16_MAX)
            noData_ = static_cast<std::int16_t>(*bandNoData_);
    } else if (bandNoData_ || GDALDataTypeIsFloating(type)) {
        // The band's own value is in its units, not metres, and could be the height of
        // a real cell once converted; the lowest value cannot.
        noData_ = MissingHeight;
    }
}

void RasterGrid::readRun(const Level& level, int row, int rows, int column, int count, std::int16_t* into,
                         int lineValues) const {
    QuietGdal quiet;
    const auto failed = [&] {
        return gdalFailure(path_.string() + ": cannot read rows " + std::to_string(row) + " to " +
                           std::to_string(row + rows - 1) + ", columns " + std::to_string(column) + " to " +
                           std::to_string(column + count - 1));
    };
    const GSpacing line = static_cast<GSpacing>(lineValues) * static_cast<GSpacing>(sizeof(std::int16_t));
    if (direct_) {
        if (readInStrips(level, row, rows, column, count, into, lineValues)) return;
        if (GDALRasterIOEx(level.band, GF_Read, column, row, count, rows, into, count, rows, GDT_Int16,
                           sizeof(std::int16_t), line, nullptr) != CE_None)
            throw failed();
        return;
    }
    // A few rows at a time, so that the values in double precision take a few MiB
    // rather than four times the block.
    const int chunk = std::clamp((1 << 19) / count, 1, rows);
    std::vector<double> values(static_cast<std::size_t>(count) * static_cast<std::size_t>(chunk));
    const std::int16_t missing = noData_.value_or(MissingHeight);
    for (int first = 0; first < rows; first += chunk) {
        const int these = std::min(chunk, rows - first);
        if (GDALRasterIO(level.band, GF_Read, column, row + first, count, these, values.data(), count, these,
                         GDT_Float64, 0, 0) != CE_None)
            throw failed();
        const double* value = values.data();
        for (int r = first; r < first + these; ++r) {
            std::int16_t* out = into + static_cast<std::ptrdiff_t>(r) * lineValues;
            for (int c = 0; c < count; ++c, ++value) {
                if (std::isnan(*value) || (bandNoData_ && *value == *bandNoData_)) {
                    out[c] = missing;
                    continue;
                }
                // The default rounding mode rounds half to even.
                const double height = std::nearbyint(*value * scale_ + offset_);
                if (!(height >= LowestHeight && height <= HighestHeight))
                    throw refusal(path_, "the height at row " + std::to_string(row + r) + ", column " +
                                             std::to_string(column + c) + " is " +
                                             number(*value * scale_ + offset_) + " metres, beyond the " +
                                             number(LowestHeight) + " to " + number(HighestHeight) +
                                             " a map holds");
                out[c] = static_cast<std::int16_t>(height);
            }
        }
    }
}

// A large read of an Int16 band in strips of whole tile rows side by side, each thread
// with a handle of its own: GDAL decodes an overview's tiles on one thread however many
// it is given, and a handle is not for two threads at once. False when the read is too
// small to gain, or the machine has one core.
bool RasterGrid::readInStrips(const Level& level, int row, int rows, int column, int count, std::int16_t* into,
                              int lineValues) const {
    const unsigned cores = options_.decodingThreads > 0 ? static_cast<unsigned>(options_.decodingThreads)
                                                        : std::max(1u, std::thread::hardware_concurrency());
    int tileWidth = 0, tileHeight = 0;
    GDALGetBlockSize(level.band, &tileWidth, &tileHeight);
    if (cores < 2 || tileHeight <= 0 || static_cast<long long>(rows) * count < (1LL << 20)) return false;
    std::vector<std::pair<int, int>> strips;  // first row, rows
    for (int first = row; first < row + rows;) {
        const int end = std::min(row + rows, (first / tileHeight + 1) * tileHeight);
        strips.push_back({first, end - first});
        first = end;
    }
    if (strips.size() < 2) return false;
    // What one thread reads with: GDAL's messages held, its own handle of the file.
    struct Reader {
        QuietGdal quiet;
        DecodingThreads one{1};
        std::unique_ptr<void, void (*)(void*)> dataset{nullptr, [](void* d) { GDALClose(d); }};
        GDALRasterBandH band = nullptr;
    };
    sideBySide(
        strips.size(), cores,
        [&] {
            auto reader = std::make_unique<Reader>();
            const char* const driver[] = {GDALGetDriverShortName(GDALGetDatasetDriver(dataset_)), nullptr};
            reader->dataset.reset(GDALOpenEx(path_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, driver, nullptr, nullptr));
            if (!reader->dataset) throw gdalFailure(path_.string() + ": cannot open it again to read it");
            reader->band = GDALGetRasterBand(reader->dataset.get(), 1);
            if (level.overview >= 0) reader->band = GDALGetOverview(reader->band, level.overview);
            if (!reader->band) throw refusal(path_, "its overviews changed while it was read");
            return reader;
        },
        [&](const std::unique_ptr<Reader>& reader, std::size_t i) {
            const auto [first, these] = strips[i];
            std::int16_t* at = into + static_cast<std::ptrdiff_t>(first - row) * lineValues;
            if (GDALRasterIOEx(reader->band, GF_Read, column, first, count, these, at, count, these, GDT_Int16,
                               sizeof(std::int16_t),
                               static_cast<GSpacing>(lineValues) * static_cast<GSpacing>(sizeof(std::int16_t)),
                               nullptr) != CE_None)
                throw gdalFailure(path_.string() + ": cannot read rows " + std::to_string(first) + " to " +
                                  std::to_string(first + these - 1));
        });
    return true;
}

void RasterGrid::readBlockInto(int level, int firstRow, int rows, int firstColumn, int columns,
                               std::int16_t* block) const {
    if (level < 0 || level >= static_cast<int>(levels_.size()))
        throw refusal(path_, "it has no level " + std::to_string(level));
    if (rows < 0 || columns < 0)
        throw refusal(path_, "a block of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells");
    const Level& at = levels_[static_cast<std::size_t>(level)];
    std::fill(block, block + static_cast<std::ptrdiff_t>(rows) * columns, noData_.value_or(MissingHeight));
    const long long top = std::max<long long>(firstRow, 0);
    const long long bottom = std::min<long long>(static_cast<long long>(firstRow) + rows, at.height);
    if (top >= bottom || columns == 0) return;
    const int inRows = static_cast<int>(bottom - top);
    std::int16_t* firstLine = block + (top - firstRow) * columns;

    if (!at.shape.wraps) {
        const long long left = std::max<long long>(firstColumn, 0);
        const long long right = std::min<long long>(static_cast<long long>(firstColumn) + columns, at.width);
        if (left < right)
            readRun(at, static_cast<int>(top), inRows, static_cast<int>(left), static_cast<int>(right - left),
                    firstLine + (left - firstColumn), columns);
        return;
    }
    // Round the globe: the block's columns in runs that each end at the grid's last column.
    const int around = at.shape.columns;
    int done = 0;
    int column = static_cast<int>(((static_cast<long long>(firstColumn) % around) + around) % around);
    while (done < columns) {
        const int count = std::min(columns - done, around - column);
        readRun(at, static_cast<int>(top), inRows, column, count, firstLine + done, columns);
        done += count;
        column = 0;
    }
}

}  // namespace

std::shared_ptr<const GridSource> openRasterGrid(const std::filesystem::path& path, const RasterGridOptions& options) {
    return std::make_shared<RasterGrid>(path, options);
}

}  // namespace quorvel
