// make-fine-grid: a global grid finer than any the project ships, for benchmarks and
// tests: the real ETOPO5 heights interpolated bilinearly, with a deterministic fractal
// term of a few tens of metres, so that its tiles compress like real terrain rather
// than like a smooth surface. Not installed.
//
//   make-fine-grid ETOPO5.raw OUT.tif [SECONDS]
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// The wide layout: 2160 rows from 90N south, each 4321 little-endian heights from 180W
// to 180E.
constexpr int SourceRows = 2160, SourceColumns = 4321, CellsPerDegree = 12;
// Matches BLOCKYSIZE in main, so each write covers whole rows of tiles and no tile has to be
// completed by a later strip.
constexpr int Strip = 512;  // one row of tiles

// Mixes a lattice point and its octave into 32 scattered bits that depend on nothing else, so
// every run and every thread gets the same terrain. The arithmetic is unsigned, so overflow wraps
// and is well defined.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t octave) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ octave * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// In -1 to 1, smooth between lattice points period cells apart.
float valueNoise(long column, long row, int period, std::uint32_t octave, long wrap) {
    const long cx = column / period, cy = row / period;
    const float fx = float(column % period) / float(period), fy = float(row % period) / float(period);
    const long cells = wrap / period;  // lattice points round the globe, so that it wraps seamlessly
    auto at = [&](long x, long y) {
        // The modulo takes the point east of the last one back to point 0: with 86400 columns and
        // period 32 there are 2700 points, and point 2700 reads as 0. The top 24 bits fit a float
        // exactly, so 0 gives -1 and 16777215 just under 1.
        return float(hash(std::uint32_t(x % cells), std::uint32_t(y), octave) >> 8) * (2.0f / 16777216.0f) - 1.0f;
    };
    // Interpolates along the two lattice rows, then between them. Column 40 at period 32 has cx 1
    // and fx 8 / 32 = 0.25, a quarter of the way from point 1 to point 2.
    const float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
    const float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// The source heights, row by row, and the shape of the finer grid. main fills in every field
// before the first call of fill; from then on the threads only read it, so they share it without a
// lock.
struct Grid {
    std::vector<std::int16_t> source;
    long columns, rows;
    double cellDegrees;

    std::int16_t height(long row, long column) const {
        const double lon = (double(column) + 0.5) * cellDegrees;  // east of 180W
        const double lat = (double(row) + 0.5) * cellDegrees;     // south of 90N
        const double x = lon * CellsPerDegree;
        // The last source row lies at 2159 / 12 degrees south of 90N, a twelfth short of the pole.
        // Cells beyond it take that row's heights instead of reading past the end.
        const double y = std::min(lat * CellsPerDegree, double(SourceRows - 1));
        // Stops one short of the last row and column, because the interpolation also reads x0 + 1
        // and y0 + 1. On the last row y0 is 2158 and fy is 1.
        const int x0 = std::min(int(x), SourceColumns - 2), y0 = std::min(int(y), SourceRows - 2);
        const double fx = x - x0, fy = y - y0;
        const auto h = [&](int r, int c) { return double(source[std::size_t(r) * SourceColumns + c]); };
        const double top = h(y0, x0) + (h(y0, x0 + 1) - h(y0, x0)) * fx;
        const double bottom = h(y0 + 1, x0) + (h(y0 + 1, x0 + 1) - h(y0 + 1, x0)) * fx;
        double value = top + (bottom - top) * fy;
        // Three octaves of falling amplitude and period; together they move a height by at most 24
        // + 12 + 6 = 42 metres.
        value += 24.0 * valueNoise(column, row, 32, 1, columns) + 12.0 * valueNoise(column, row, 8, 2, columns) +
                 6.0 * valueNoise(column, row, 2, 3, columns);
        return std::int16_t(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
    }
};

void fill(const Grid& grid, long firstRow, long rows, std::int16_t* into) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Thread t takes rows t, t + threads, t + 2 * threads and so on, so no two threads
            // write the same cell.
            for (long r = t; r < rows; r += threads)
                for (long c = 0; c < grid.columns; ++c) into[r * grid.columns + c] = grid.height(firstRow + r, c);
        });
    for (auto& worker : workers) worker.join();
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make-fine-grid: %s\n", message.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "Usage: make-fine-grid ETOPO5.raw OUT.tif [SECONDS]\n");
        return 2;
    }
    const int seconds = argc == 4 ? std::atoi(argv[3]) : 15;
    // atoi gives 0 for text that is no number, which is refused here too. A divisor of 3600 puts a
    // whole number of cells in each degree: 15 gives 240, so 86400 columns by 43200 rows.
    if (seconds < 1 || 3600 % seconds != 0) fail("SECONDS must divide 3600");

    Grid grid;
    grid.columns = 360L * 3600 / seconds;
    grid.rows = 180L * 3600 / seconds;
    grid.cellDegrees = seconds / 3600.0;
    grid.source.resize(std::size_t(SourceRows) * SourceColumns);
    std::ifstream in(argv[1], std::ios::binary);
    in.read(reinterpret_cast<char*>(grid.source.data()), std::streamsize(grid.source.size() * 2));
    // The stream fails both when the file could not be opened and when it holds fewer bytes than
    // the array, so one test covers both.
    if (!in) fail(std::string(argv[1]) + ": not a wide-layout ETOPO5 file");

    GDALAllRegister();
    CPLSetConfigOption("GDAL_CACHEMAX", "1024");
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=512", "BLOCKYSIZE=512", "COMPRESS=ZSTD", "ZSTD_LEVEL=1",
                             "PREDICTOR=2", "BIGTIFF=YES", "NUM_THREADS=ALL_CPUS", nullptr};
    GDALDatasetH out = GDALCreate(driver, argv[2], int(grid.columns), int(grid.rows), 1, GDT_Int16,
                                  const_cast<char**>(options));
    if (!out) fail(std::string(argv[2]) + ": " + CPLGetLastErrorMsg());
    double transform[6] = {-180, grid.cellDegrees, 0, 90, 0, -grid.cellDegrees};
    GDALSetGeoTransform(out, transform);
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    GDALSetSpatialRef(out, wgs84);
    OSRDestroySpatialReference(wgs84);
    GDALSetMetadataItem(out, "AREA_OR_POINT", "Area", nullptr);
    GDALRasterBandH band = GDALGetRasterBand(out, 1);
    GDALSetRasterUnitType(band, "m");

    // The next strip is made while the last one is compressed and written.
    std::vector<std::int16_t> buffers[2];
    for (auto& buffer : buffers) buffer.resize(std::size_t(Strip) * grid.columns);
    auto rowsOf = [&](long first) { return std::min<long>(Strip, grid.rows - first); };
    auto next = std::async(std::launch::async, [&] { fill(grid, 0, rowsOf(0), buffers[0].data()); });
    for (long first = 0, k = 0; first < grid.rows; first += Strip, ++k) {
        // Waits until this strip's buffer is full. The buffer filled next is the one written in
        // the previous round, so it is free by now.
        next.get();
        if (first + Strip < grid.rows)
            next = std::async(std::launch::async, [&, first, k] {
                fill(grid, first + Strip, rowsOf(first + Strip), buffers[(k + 1) % 2].data());
            });
        if (GDALRasterIO(band, GF_Write, 0, int(first), int(grid.columns), int(rowsOf(first)), buffers[k % 2].data(),
                         int(grid.columns), int(rowsOf(first)), GDT_Int16, 0, 0) != CE_None ||
            GDALFlushRasterCache(band) != CE_None)
            fail(std::string(argv[2]) + ": " + CPLGetLastErrorMsg());
    }
    // The close writes what is still pending, and its outcome is read from GDAL's error state, so
    // an older error must be cleared first.
    CPLErrorReset();
    GDALClose(out);
    if (CPLGetLastErrorType() == CE_Failure) fail(std::string(argv[2]) + ": " + CPLGetLastErrorMsg());
    return 0;
}
