// quorvel-render's rows, coloured side by side, against the window's sequential pass.
#include "bmp_writer.h"
#include "elevation_file.h"
#include "map_rows.h"
#include "picture_test_support.h"
#include "png_writer.h"
#include "recording_surface.h"
#include "render_map.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

struct MapCase {
    bool dat;
    std::int16_t sizeEntry, meridianMode, scheme;
    bool shaded;
    std::vector<std::int16_t> grids;
};

// Every size and layout, both meridians, shaded and not, grids on some: the BMP of the
// rows is byte for byte the BMP of the pass's picture, for every number of threads, and
// so is the PNG.
TEST(MapRows, AreThePassPictureWhateverTheThreads) {
    std::vector<MapCase> cases;
    for (std::int16_t size = 0; size < static_cast<std::int16_t>(MapSizes.size()); ++size)
        for (bool dat : {false, true})
            cases.push_back({dat, size, static_cast<std::int16_t>(size % 2),
                             ColourSchemes[static_cast<std::size_t>(size)].scheme, dat == (size % 2 == 0),
                             size % 3 == 0 ? std::vector<std::int16_t>{1, 0} : std::vector<std::int16_t>{}});
    for (const MapCase& c : cases) {
        SCOPED_TRACE(std::string(MapSizes[static_cast<std::size_t>(c.sizeEntry)].name) + (c.dat ? " dat" : " wide") +
                     ", meridian mode " + std::to_string(c.meridianMode) + ", scheme " + std::to_string(c.scheme) +
                     (c.shaded ? ", shaded" : ""));
        const MapRequest request{c.dat ? fullDatFile() : fullWideFile(), c.sizeEntry, c.meridianMode, c.scheme,
                                 c.shaded};
        const ImageSurface reference = referenceMap(request, c.grids);
        const Bytes expected = bmpOf(rowsOf(reference), 1);

        MapRows bgr(settingsFor(request), c.grids, PixelFormat::Bgr24);
        for (int threads : {1, 2, 5, 0}) EXPECT_EQ(bmpOf(bgr.rows(), threads), expected) << threads << " threads";

        const Bytes png = pngOf(rowsOf(reference), 1);
        MapRows rgb(settingsFor(request), c.grids, PixelFormat::Rgb24);
        EXPECT_EQ(pngOf(rgb.rows(), 1), png);
        EXPECT_EQ(pngOf(rgb.rows(), 4), png);
    }
}

// Every projection, at centres that are and are not a cell's, shaded and not, with
// graticules, on both layouts: the rows are the pass's picture, the pixels beyond the
// world included, whatever the threads.
TEST(MapRows, AreTheProjectedPassPictureWhateverTheThreads) {
    const struct {
        WorldProjection projection;
        double centre;
        std::int16_t sizeEntry;
        bool dat, shaded;
        std::vector<std::int16_t> grids;
    } cases[] = {
        {WorldProjection::Robinson, 0, 1, false, false, {1}},
        {WorldProjection::Robinson, -75.25, 2, true, true, {0, 1}},
        {WorldProjection::Mollweide, 180, 0, false, true, {}},
        {WorldProjection::Mollweide, 10.5, 1, true, false, {0}},
        {WorldProjection::EqualEarth, -180, 1, false, true, {1}},
        {WorldProjection::EqualEarth, 33.3, 0, true, false, {}},
        {WorldProjection::PlateCarree, 10.5, 1, false, true, {0}},
        {WorldProjection::PlateCarree, -75, 0, true, false, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(infoOf(c.projection).name) + " at " + std::to_string(c.centre) + ", size " +
                     std::to_string(c.sizeEntry) + (c.dat ? " dat" : " wide") + (c.shaded ? ", shaded" : ""));
        MapRequest request{c.dat ? fullDatFile() : fullWideFile(), c.sizeEntry, 0, 8, c.shaded};
        request.projection = c.projection;
        request.centreLongitude = c.centre;
        const ImageSurface reference = referenceMap(request, c.grids);
        const Bytes expected = bmpOf(rowsOf(reference), 1);
        MapRows bgr(settingsFor(request), c.grids, PixelFormat::Bgr24);
        for (int threads : {1, 3, 0}) EXPECT_EQ(bmpOf(bgr.rows(), threads), expected) << threads << " threads";
        MapRows rgb(settingsFor(request), c.grids, PixelFormat::Rgb24);
        EXPECT_EQ(pngOf(rgb.rows(), 4), pngOf(rowsOf(reference), 1));
    }
}

// The file cut to that many records, as it is when cut while it is read: a drawing
// refuses a file that is short when it starts.
void cutTo(const MapRequest& request, int records) {
    if (records < ElevationRows)
        std::filesystem::resize_file(request.elevationFile, static_cast<std::uintmax_t>(records) * WideRecordLength);
}

// What the sequential pass stops with, on the in-memory surface, the file cut to that
// many records once the first row is drawn.
std::string passError(const MapRequest& request, int records) {
    MapSettings settings = settingsFor(request);
    test::RecordingSurface surface(settings.MapWidth, settings.MapWidth / 2);
    surface.setPlotLimit(0);
    surface.atFirstEvents([&] { cutTo(request, records); });
    MapRenderer(settings, surface).RenderMap();
    return surface.errors().empty() ? "" : surface.errors().front();
}

// The rows stop with the error the pass stops with: the first one a pass from the top
// meets (a shaded pass reads a row ahead), whichever thread meets which first; an
// overflow in the one sample past the right edge, which no pixel shows, stops them too.
// A short file is one cut after the rows were set up.
TEST(MapRows, StopWithThePassError) {
    const struct {
        const char* name;
        int records;
        int (*height)(int record, int cell);
        MapRequest request;
        const char* error;
    } cases[] = {
        // 800 x 400 of the wide layout reads 801 samples a row; on meridian 0 the last
        // one is cell 4320.
        {"overflow past the right edge", ElevationRows, [](int r, int c) { return r == 1000 && c == 4320 ? 30000 : 0; },
         {"etopo5.raw", 1, 1, 8}, "Overflow"},
        {"overflow above a short file's end", 1500, [](int r, int) { return r == 300 ? 30000 : 0; },
         {"etopo5.raw", 5, 0, 8}, "Overflow"},
        {"short file", 1500, [](int, int) { return 0; }, {"etopo5.raw", 2, 0, 7}, "Input past end of file"},
        // The last record's row overflows; shaded, the pass reads the next record, which
        // is not there, before it colours the row.
        {"overflow in the last record", 1500, [](int r, int) { return r == 1500 ? 30000 : 0; },
         {"etopo5.raw", 5, 0, 8}, "Overflow"},
        {"overflow in the last record, shaded", 1500, [](int r, int) { return r == 1500 ? 30000 : 0; },
         {"etopo5.raw", 5, 0, 8, true}, "Input past end of file"},
        {"overflow above a short file's end, shaded", 1500, [](int r, int) { return r == 300 ? 30000 : 0; },
         {"etopo5.raw", 5, 0, 8, true}, "Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        MapRequest request = c.request;
        request.elevationFile = folder / request.elevationFile;
        writeElevationFile(request.elevationFile, false, ElevationRows, c.height);
        ASSERT_EQ(passError(request, c.records), c.error);
        for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Rgb24})
            for (int threads : {1, 3, 0}) {
                std::filesystem::resize_file(request.elevationFile, ElevationRows * WideRecordLength);
                MapRows map(settingsFor(request), {}, format);
                cutTo(request, c.records);
                Bytes bytes;
                try {
                    if (format == PixelFormat::Bgr24)
                        writeBmp(map.rows(), into(bytes), {threads});
                    else
                        writePng(map.rows(), into(bytes), {threads});
                    ADD_FAILURE() << "no error on " << threads << " threads";
                } catch (const MapPassError& e) {
                    EXPECT_EQ(std::string(e.what()), c.error) << threads << " threads";
                }
            }
    }
    // What stops the pass before its first row stops the rows before theirs.
    TempFolder folder;
    const MapRequest missing{folder / "etopo5.raw", 0, 0, 0};
    ASSERT_EQ(passError(missing, ElevationRows), "File not found");
    EXPECT_THROW(
        {
            try {
                MapRows map(settingsFor(missing), {}, PixelFormat::Bgr24);
            } catch (const MapPassError& e) {
                EXPECT_EQ(std::string(e.what()), "File not found");
                throw;
            }
        },
        MapPassError);
}

}  // namespace
}  // namespace quorvel::test
