/*
 * Checks how a height grid of any GDAL format becomes a tiled, compressed 16-bit GeoTIFF in metres
 * with overviews, and how unusable input or output is refused. The usual path is a GridFixture
 * changed field by field, written into a temporary folder by writeGrid, converted by prepareGrid
 * and read back through Dataset and heightsOf. The expected cells are worked out apart from the
 * converter, from the fixture's formula, the input file or the level before. Refusals arrive as
 * ImportError, which message turns into text to compare. The last test runs the built program
 * through the shell and looks at its exit status and output instead.
 */
#include "grid_overview.h"
#include "mounted_folder.h"
#include "prepare_grid.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Owns one open GDAL handle and closes it at the end of its scope, so it must not be copied: both
// copies would close the same handle. GDALOpen gives null for a file it cannot open, which the
// destructor allows for. It registers no drivers itself; that has to have happened before, as
// writeGrid does.
struct Dataset {
    explicit Dataset(const fs::path& file) : handle(GDALOpen(file.c_str(), GA_ReadOnly)) {}
    ~Dataset() {
        if (handle) GDALClose(handle);
    }
    GDALRasterBandH band() const { return GDALGetRasterBand(handle, 1); }
    GDALDatasetH handle;
};

// A grid made with GDAL: width x height cells of type, each valueOf(row, column).
struct GridFixture {
    // With the default transform these 8 columns of 45 degrees and 6 rows of 30 cover the whole
    // globe, so a change to one calls for a look at the other.
    int width = 8, height = 6;
    GDALDataType type = GDT_Int16;
    // In GDAL's order: west edge, cell width, row rotation, north edge, column rotation, cell
    // height. The height is negative because rows run southwards. The centre of row 2, column 3 is
    // thus at latitude 90 - 2.5 * 30 = 15 and longitude -180 + 3.5 * 45 = -22.5.
    std::array<double, 6> transform{-180, 45, 0, 90, 0, -30};
    const char* unit = nullptr;
    std::optional<double> noData{};
    double scale = 1, offset = 0;
    const char* areaOrPoint = nullptr;
    // Gives the number stored in the file, before scale and offset are applied. The default
    // differs in each cell of the 8 x 6 grid, up to 507 in the last, so swapped rows or columns
    // show up.
    std::function<double(int, int)> valueOf = [](int r, int c) { return r * 100 + c; };
};

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test runs on.
void writeGrid(const fs::path& file, const GridFixture& fixture) {
    GDALAllRegister();
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), fixture.width, fixture.height, 1, fixture.type, nullptr);
    ASSERT_NE(dataset, nullptr);
    if (fixture.areaOrPoint) GDALSetMetadataItem(dataset, "AREA_OR_POINT", fixture.areaOrPoint, nullptr);
    // The fixture is const; the copy gives GDAL a pointer it may write through.
    std::array<double, 6> transform = fixture.transform;
    GDALSetGeoTransform(dataset, transform.data());
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    GDALSetSpatialRef(dataset, wgs84);
    // The dataset keeps a copy of its own, so this one can be released at once.
    OSRDestroySpatialReference(wgs84);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    if (fixture.unit) GDALSetRasterUnitType(band, fixture.unit);
    if (fixture.noData) GDALSetRasterNoDataValue(band, *fixture.noData);
    // Scale and offset are only written when they differ from 1 and 0, so an ordinary fixture
    // gives a file that carries neither.
    if (fixture.scale != 1 || fixture.offset != 0) {
        GDALSetRasterScale(band, fixture.scale);
        GDALSetRasterOffset(band, fixture.offset);
    }
    std::vector<double> values(std::size_t(fixture.width) * fixture.height);
    for (int r = 0; r < fixture.height; ++r)
        for (int c = 0; c < fixture.width; ++c) values[std::size_t(r) * fixture.width + c] = fixture.valueOf(r, c);
    // The buffer holds doubles whatever the band's type is; GDAL converts them to that type as it
    // writes.
    ASSERT_EQ(GDALRasterIO(band, GF_Write, 0, 0, fixture.width, fixture.height, values.data(), fixture.width, fixture.height,
                           GDT_Float64, 0, 0),
              CE_None);
    // Closing writes out what GDAL still holds in memory; until then the file is not complete for
    // prepareGrid to open.
    GDALClose(dataset);
}

// Reads a whole band or overview row by row, so the cell at row r, column c is at r * width + c.
// GDAL converts other types to 16 bits here. A failed read is reported by EXPECT, since ASSERT
// cannot be used in a function that returns a value.
std::vector<std::int16_t> heightsOf(GDALRasterBandH band) {
    const int width = GDALGetRasterBandXSize(band), height = GDALGetRasterBandYSize(band);
    std::vector<std::int16_t> heights(std::size_t(width) * height);
    EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, width, height, heights.data(), width, height, GDT_Int16, 0, 0),
              CE_None);
    return heights;
}

// Runs the action and gives the refusal's text. Without a refusal it gives a fixed text that
// matches no expected message, so the comparison fails readably. Exceptions other than ImportError
// pass through and fail the test.
std::string message(const std::function<void()>& run) {
    try {
        run();
    } catch (const ImportError& refusal) {
        return refusal.what();
    }
    return "(no refusal)";
}

TEST(PreparedGrid, CopiesSixteenBitMetresAndKeepsTheGeoreference) {
    TempFolder folder;
    GridFixture fixture;
    fixture.width = 1500;  // one overview level
    fixture.height = 700;
    fixture.transform = {-10.5, 0.01, 0, 60.25, 0, -0.01};
    fixture.noData = -9999;
    fixture.areaOrPoint = "Point";
    // The heights run from -30000 to 30000, near both ends of the 16-bit range, with no-data cells
    // scattered on a diagonal pattern so that they fall in all parts of the grid.
    fixture.valueOf = [](int r, int c) {
        if ((r * 7 + c) % 97 == 0) return -9999.0;
        return double(((r * 131 + c * 71) % 60001) - 30000);
    };
    writeGrid(folder / "in.tif", fixture);
    prepareGrid((folder / "in.tif").string(), folder / "out.tif");

    const Dataset in(folder / "in.tif"), out(folder / "out.tif");
    ASSERT_NE(out.handle, nullptr);
    EXPECT_EQ(heightsOf(out.band()), heightsOf(in.band()));
    std::array<double, 6> transform{};
    GDALGetGeoTransform(out.handle, transform.data());
    // Compared exactly, so even a rounding error from working the transform out anew would fail.
    EXPECT_EQ(transform, fixture.transform);
    EXPECT_STREQ(GDALGetMetadataItem(out.handle, "AREA_OR_POINT", nullptr), "Point");
    int set = 0;
    EXPECT_EQ(GDALGetRasterNoDataValue(out.band(), &set), -9999);
    EXPECT_TRUE(set);
    EXPECT_EQ(GDALGetRasterDataType(out.band()), GDT_Int16);
    // Overviews in a side file, or a temporary file left behind, would show up as a further name.
    EXPECT_EQ(test::namesIn(folder.path()), (std::vector<std::string>{"in.tif", "out.tif"}));
}

// The layout the tools read: tiles of 512, compressed with the predictor, the overviews
// each half the one before down to at most 1024 columns.
TEST(PreparedGrid, IsTiledCompressedWithHalvingOverviews) {
    // The sizes are chosen to halve through odd numbers, rounding up: 4101, 2051, 1026, 513. As
    // 1026 is still above 1024, a third overview is needed; rounding down would give 2050, 1025
    // and 512 instead.
    TempFolder folder;
    GridFixture fixture;
    fixture.width = 4101;
    fixture.height = 2051;
    fixture.transform = {-180, 360.0 / 4101, 0, 90, 0, -180.0 / 2051};
    writeGrid(folder / "in.tif", fixture);
    for (const auto& [compression, name] : {std::pair{Compression::Deflate, "DEFLATE"}, std::pair{Compression::Zstd, "ZSTD"}}) {
        SCOPED_TRACE(name);
        PrepareOptions options;
        options.compression = compression;
        std::vector<double> seen;
        options.progress = [&](double done) { seen.push_back(done); };
        // The second round writes over the first one's output, so replacing an existing file is
        // covered too.
        prepareGrid((folder / "in.tif").string(), folder / "out.tif", options);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 1.0);

        // Closed at the end of each round, before prepareGrid replaces the file.
        const Dataset out(folder / "out.tif");
        EXPECT_STREQ(GDALGetMetadataItem(out.handle, "COMPRESSION", "IMAGE_STRUCTURE"), name);
        EXPECT_STREQ(GDALGetMetadataItem(out.handle, "PREDICTOR", "IMAGE_STRUCTURE"), "2");
        std::vector<std::pair<int, int>> sizes;
        // Index -1 stands for the full-size band, so the same block check covers it and the
        // overviews.
        for (int i = -1; i < GDALGetOverviewCount(out.band()); ++i) {
            GDALRasterBandH band = i < 0 ? out.band() : GDALGetOverview(out.band(), i);
            int bx = 0, by = 0;
            GDALGetBlockSize(band, &bx, &by);
            EXPECT_EQ(bx, 512);
            EXPECT_EQ(by, 512);
            sizes.emplace_back(GDALGetRasterBandXSize(band), GDALGetRasterBandYSize(band));
        }
        EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{4101, 2051}, {2051, 1026}, {1026, 513}, {513, 257}}));
    }
}

// Each overview cell is the mean of its 2x2 of the level before, cells without data
// left out, halves to even; read back from the file and worked out here from level 0.
TEST(PreparedGrid, OverviewCellsAverageTheirTwoByTwoWithoutNoData) {
    TempFolder folder;
    GridFixture fixture;
    fixture.width = 2051;  // odd: the last column's cells average two
    fixture.height = 13;   // odd: the last row's cells average two
    fixture.transform = {0, 0.1, 0, 10, 0, -0.1};
    fixture.noData = -32768;
    // In the first two columns all rows from the third down are no data, which makes an overview
    // cell with nothing to average. The columns from the fifth on hold -100 to 99, so negative
    // means and halves occur as well.
    fixture.valueOf = [](int r, int c) {
        if (c < 4) {  // a corner made by hand, checked below
            static const double corner[2][4] = {{1, 2, 3, -32768}, {-32768, 4, 4, -32768}};
            return r < 2 ? corner[r][c] : (c < 2 ? -32768.0 : 5.0 + r);
        }
        return double((r * 37 + c * 11) % 200 - 100);
    };
    writeGrid(folder / "in.tif", fixture);
    prepareGrid((folder / "in.tif").string(), folder / "out.tif");

    const Dataset out(folder / "out.tif");
    ASSERT_EQ(GDALGetOverviewCount(out.band()), 2);
    std::vector<std::int16_t> level = heightsOf(out.band());
    long width = fixture.width, height = fixture.height;
    for (int i = 0; i < 2; ++i) {
        const long w = (width + 1) / 2, h = (height + 1) / 2;
        std::vector<std::int16_t> expected(std::size_t(w * h));
        for (long r = 0; r < h; ++r)
            for (long c = 0; c < w; ++c) {
                long sum = 0, count = 0;
                // The limits cut the block off at an odd edge: in the last row, r = 6 covers row
                // 12 alone, as there is no row 13.
                for (long y = 2 * r; y < std::min(2 * r + 2, height); ++y)
                    for (long x = 2 * c; x < std::min(2 * c + 2, width); ++x)
                        if (const auto v = level[std::size_t(y * width + x)]; v != -32768) sum += v, ++count;
                // In the default rounding mode nearbyint takes halves to the even neighbour, 2.5
                // to 2 and 3.5 to 4; std::round would give 3 for the first.
                expected[std::size_t(r * w + c)] =
                    count ? std::int16_t(std::nearbyint(double(sum) / double(count))) : std::int16_t(-32768);
            }
        const auto overview = heightsOf(GDALGetOverview(out.band(), i));
        // ASSERT rather than EXPECT: equal vectors also have equal sizes, so the indexing below
        // stays in range.
        ASSERT_EQ(overview, expected) << "overview " << i;
        if (i == 0) {
            EXPECT_EQ(overview[0], 2);       // (1 + 2 + 4) / 3
            EXPECT_EQ(overview[1], 4);       // (3 + 4) / 2 = 3.5
            EXPECT_EQ(overview[w], -32768);  // nothing but no data
        }
        // The next level is worked out from the rounded cells read from the file, not from
        // full-size heights; averaging level 0 directly could round differently.
        level = overview;
        width = w;
        height = h;
    }
}

TEST(GridOverview, HalvesToEvenAndKeepsEdges) {
    const std::int16_t top[] = {1, 2, 3, 4, 5}, bottom[] = {0, 1, 1, 2, 8};
    std::int16_t out[3];
    // Five columns give three cells, the last from a single column of two values. No value is set
    // aside as no data here.
    halveRows(top, bottom, 5, std::nullopt, out);
    EXPECT_EQ(out[0], 1);  // 4 / 4
    EXPECT_EQ(out[1], 2);  // 10 / 4 = 2.5 -> 2
    EXPECT_EQ(out[2], 6);  // 13 / 2 = 6.5 -> 6
    // A null second row stands for the missing partner of an odd last row, so each cell averages
    // at most two values.
    halveRows(top, nullptr, 5, std::nullopt, out);
    EXPECT_EQ(out[0], 2);  // 1.5 -> 2
    EXPECT_EQ(out[1], 4);  // 3.5 -> 4
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(overviewLevels(1024), 0);
    EXPECT_EQ(overviewLevels(1025), 1);
    // 86400, 43200, 21600, 10800, 5400, 2700, 1350, 675: seven halvings until the width is at most
    // 1024.
    EXPECT_EQ(overviewLevels(86400), 7);  // 675 columns at the smallest
}

// Feet as etopo5-import converts them: value * scale + offset, in metres, halves to even.
TEST(PreparedGrid, ConvertsFeetAndScaledValuesToWholeMetres) {
    TempFolder folder;
    GridFixture fixture;
    fixture.type = GDT_Float32;
    fixture.unit = "ft";
    // The one NaN cell checks that a hole without a declared no-data value survives the change to
    // whole numbers, which have no NaN.
    fixture.valueOf = [](int r, int c) { return r == 0 && c == 0 ? std::nan("") : (r * 8 + c) * 1000.25 - 20000; };
    writeGrid(folder / "feet.tif", fixture);
    prepareGrid((folder / "feet.tif").string(), folder / "out.tif");
    const Dataset out(folder / "out.tif");
    const auto heights = heightsOf(out.band());
    // Starts at 1 to pass over the NaN cell. The cast to float repeats what the Float32 file
    // holds. Cell 1 is -18999.75 feet, or -5791.12 metres, stored as -5791.
    for (int i = 1; i < 48; ++i)
        EXPECT_EQ(heights[std::size_t(i)], std::nearbyint(double(float(i * 1000.25 - 20000)) * 0.3048)) << i;
    int set = 0;
    EXPECT_EQ(GDALGetRasterNoDataValue(out.band(), &set), -32768);  // for the NaN cells
    EXPECT_TRUE(set);
    EXPECT_EQ(heights[0], -32768);

    GridFixture packed;
    packed.type = GDT_Byte;
    packed.scale = 0.5;
    packed.offset = -10;
    // With no unit given, the unpacked values count as metres. Stored 1 becomes 1 * 0.5 - 10 =
    // -9.5 and rounds to the even -10; stored 3 becomes -8.5 and rounds to -8.
    packed.valueOf = [](int, int c) { return double(c); };  // -10, -9.5, -9, -8.5 ...
    writeGrid(folder / "packed.tif", packed);
    prepareGrid((folder / "packed.tif").string(), folder / "packed-out.tif");
    const Dataset packedOut(folder / "packed-out.tif");
    const auto unpacked = heightsOf(packedOut.band());
    EXPECT_EQ(std::vector<std::int16_t>(unpacked.begin(), unpacked.begin() + 4), (std::vector<std::int16_t>{-10, -10, -9, -8}));
}

// Uses a file from an installed package, so it is skipped where that is absent. Equal heights can
// be expected only because the sample's values need no conversion or rounding.
TEST(PreparedGrid, RealRegionalGridKeepsItsGeoreferenceAndHeights) {
    const char* found = "/usr/lib/R/site-library/terra/ex/elev.tif";
    if (!fs::exists(found)) GTEST_SKIP() << "no terra/ex/elev.tif (Debian's r-cran-terra)";
    TempFolder folder;
    prepareGrid(found, folder / "out.tif");
    const Dataset in(found), out(folder / "out.tif");
    std::array<double, 6> a{}, b{};
    GDALGetGeoTransform(in.handle, a.data());
    GDALGetGeoTransform(out.handle, b.data());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(OSRIsSame(GDALGetSpatialRef(in.handle), GDALGetSpatialRef(out.handle)));
    EXPECT_EQ(heightsOf(out.band()), heightsOf(in.band()));
    int set = 0;
    EXPECT_EQ(GDALGetRasterNoDataValue(out.band(), &set), GDALGetRasterNoDataValue(in.band(), nullptr));
    EXPECT_TRUE(set);
}

TEST(PreparedGrid, RefusesWhatItCannotPrepareAndKeepsTheOutput) {
    TempFolder folder;
    test::writeBytes(folder / "out.tif", {'o', 'l', 'd'});
    test::writeBytes(folder / "notes.txt", {'n', 'o', 't', ' ', 'a', ' ', 'g', 'r', 'i', 'd'});
    GridFixture high;
    high.type = GDT_Float32;
    // 32767.5 lies halfway and rounds to the even 32768, one above the largest 16-bit value. The
    // message must name the centre of this cell.
    high.valueOf = [](int r, int c) { return r == 2 && c == 3 ? 32767.5 : 0.0; };
    writeGrid(folder / "high.tif", high);
    writeGrid(folder / "good.tif", GridFixture{});

    const auto in = [&](const char* name) { return (folder / name).string(); };
    // rfind with position 0 tests for a beginning only; what follows is left open.
    EXPECT_EQ(message([&] { prepareGrid(in("notes.txt"), folder / "out.tif"); }).rfind(in("notes.txt") + ": GDAL cannot read it", 0), 0u);
    EXPECT_EQ(message([&] { prepareGrid(in("high.tif"), folder / "out.tif"); }),
              in("high.tif") + ": the height 32767.5 at latitude 15.0000, longitude -22.5000 is outside the 16-bit "
                               "range after rounding");
    EXPECT_EQ(message([&] { prepareGrid(in("good.tif"), folder / "good.tif"); }),
              in("good.tif") + ": it is the input, " + in("good.tif") + ", itself; give the output another name");
    // Two of the refused runs above were aimed at this file, and its old bytes must still be
    // there.
    EXPECT_EQ(test::readBytes(folder / "out.tif"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

}

TEST(PreparedGrid, UnwritableFolderIsRefusedBeforeTheInputIsRead) {
    TempFolder folder;
    writeGrid(folder / "good.tif", GridFixture{});
    fs::create_directories(folder / "ro");
    // A read-only mount stops even root, whom folder permissions would not. Where mounting is not
    // possible the test is skipped.
    test::MountedFolder readOnly(folder / "ro", "size=1m");
    if (!readOnly.mounted()) GTEST_SKIP() << readOnly.problem();
    ASSERT_TRUE(readOnly.makeReadOnly(true));
    const std::string refusal = message([&] { prepareGrid((folder / "good.tif").string(), folder / "ro/out.tif"); });
    // The input is a good grid, so the refusal must begin with the output's path.
    EXPECT_EQ(refusal.rfind((folder / "ro/out.tif").string() + ": ", 0), 0u) << refusal;
    EXPECT_FALSE(fs::exists(folder / "ro/out.tif"));
}

// A disk that fills half way: no file under the output's name, an existing one intact,
// nothing left beside it.
TEST(PreparedGrid, FullDiskLeavesNoOutputAndKeepsAnExistingOne) {
    TempFolder folder;
    GridFixture big;
    big.width = 3000;
    big.height = 3000;
    big.transform = {0, 0.01, 0, 50, 0, -0.01};
    // A fixed hash of row and column, the same in every run. Unsigned arithmetic wraps, so the
    // overflow is well defined. The 9 million cells take 18 MB uncompressed, and values spread
    // over 0 to 19999 cannot shrink to the 4 MB of the disk.
    big.valueOf = [](int r, int c) {  // noise, which hardly compresses
        std::uint32_t h = std::uint32_t(r) * 0x9E3779B1u ^ std::uint32_t(c) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 13;
        return double(h % 20000);
    };
    writeGrid(folder / "big.tif", big);
    fs::create_directories(folder / "disk");
    test::MountedFolder disk(folder / "disk", "size=4m");
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    // Both rounds use the same disk, so the first must leave it empty for the second to start with
    // the old file alone.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing output" : "no output yet");
        if (existing) test::writeBytes(folder / "disk/out.tif", {'o', 'l', 'd'});
        const std::string refusal = message([&] { prepareGrid((folder / "big.tif").string(), folder / "disk/out.tif"); });
        EXPECT_EQ(refusal.rfind((folder / "disk/out.tif").string() + ": ", 0), 0u) << refusal;
        if (existing) {
            EXPECT_EQ(test::readBytes(folder / "disk/out.tif"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        }
        EXPECT_EQ(test::namesIn(folder / "disk"), existing ? std::vector<std::string>{"out.tif"} : std::vector<std::string>{});
    }
}

// The command line: usage errors exit 2, refusals 1 naming the file, progress only on a
// terminal.
TEST(PrepareCommand, ExitStatusesAndMessages) {
    TempFolder folder;
    writeGrid(folder / "good.tif", GridFixture{});
    // Each run overwrites both captured files, so their text belongs to the latest run. A shell
    // that did not exit normally gives -1, which equals none of the expected statuses.
    const auto run = [&](const std::string& arguments) {
        const std::string command = std::string(QUORVEL_PREPARE_PROGRAM) + " " + arguments + " >" +
                                    test::quoted((folder / "stdout").string()) + " 2>" +
                                    test::quoted((folder / "stderr").string());
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string good = test::quoted((folder / "good.tif").string());
    EXPECT_EQ(run(good), 2);
    EXPECT_NE(test::textOf(folder / "stderr").find("Usage: quorvel-prepare"), std::string::npos);
    // Bands count from 1, so 0 is a usage error, while band 2 of a one-band file below is found
    // out only from the file and exits 1.
    EXPECT_EQ(run("--band 0 " + good + " out.tif"), 2);
    EXPECT_EQ(run("--compression lzw " + good + " out.tif"), 2);
    EXPECT_EQ(run(test::quoted((folder / "missing.tif").string()) + " " + test::quoted((folder / "o.tif").string())), 1);
    EXPECT_NE(test::textOf(folder / "stderr").find((folder / "missing.tif").string()), std::string::npos);
    EXPECT_EQ(run("--band 2 " + good + " " + test::quoted((folder / "o.tif").string())), 1);
    EXPECT_NE(test::textOf(folder / "stderr").find("no band 2"), std::string::npos);
    EXPECT_EQ(run(good + " " + test::quoted((folder / "o.tif").string())), 0);
    EXPECT_EQ(test::textOf(folder / "stderr"), "");  // not a terminal: no progress
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(test::textOf(folder / "stdout"), "quorvel-prepare " QUORVEL_VERSION "\n");
}

}  // namespace
}  // namespace quorvel
