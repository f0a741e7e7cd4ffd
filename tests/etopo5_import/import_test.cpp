/*
 * Runs importElevation on small made-up grids and checks the file it writes, or the refusal it
 * throws. A test describes its grid as a RasterShape, writeRaster stores it in a TempFolder of the
 * test's own, and the heights or bytes read back are compared with values worked out
 * independently. Bad inputs are listed in refusedCases, whose functions make each input only once
 * the test has its folder; ImportRefuses then imports it over an existing output that must
 * survive. The order of the steps matters there: the input and the old output have to exist before
 * the folder is listed for comparison.
 */
#include "etopo5_import.h"

#include "temp_folder.h"
#include "test_grids.h"

#include <gtest/gtest.h>

#include <cpl_vsi.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// A global 1-degree grid whose value at column x is the entry x % 8 of values.
RasterShape stripes(std::vector<double> values) {
    // The pattern repeats after as many columns as the list has entries: ten entries come round
    // every ten degrees, and a single one makes the whole grid level. The list is captured by
    // value because the function is called long after the argument is gone.
    return {.value = [values](int, int x, int) { return values[static_cast<std::size_t>(x) % values.size()]; }};
}

// Copied cell for cell, halves go to the even metre; the 16-bit limits stay.
TEST(ImportRounding, RoundsHalvesToEven) {
    TempFolder folder;
    // The range has to be judged after rounding: -32768.5 is below the 16-bit minimum but goes to
    // the even -32768, which fits, and 32766.5 goes down to 32766. Halves of this size are exact
    // in Float32, the default type of RasterShape, so the file holds true halves.
    writeRaster(folder / "grid.tif", stripes({-3.5, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5, -32768.5, 32766.5, 7.49}));
    const std::int16_t expected[] = {-4, -2, -2, 0, 0, 2, 2, -32768, 32766, 7};
    importElevation((folder / "grid.tif").string(), folder / "etopo5.dat", {.resampling = Resampling::Nearest});
    const auto heights = readDatFile(folder / "etopo5.dat");
    ASSERT_EQ(heights.size(), 4320u * 2160u);
    for (int row : {0, 1000, 2159}) {
        // A source column of one degree spans twelve output columns. Output column 0 is centred on
        // 0E, the edge between source columns 359 and 0, and must take the eastern one: -3.5, so
        // -4, and not the 7.49 of column 359.
        for (int degree = 0; degree < 10; ++degree) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", " << degree << "E");
            for (int c = degree * 12; c < degree * 12 + 12; ++c)
                ASSERT_EQ(heights[static_cast<std::size_t>(row) * 4320 + c], expected[degree]);
        }
    }
}

// Whole heights on 2.5-minute grids averaged onto the 5-minute grid: the area average of
// each target cell is exact, and where it is exactly half a metre it goes to the even
// metre. GDAL's warper rounded 44 % of such halves the other way. The grid's cells either
// share the target cells' edges (2 x 2 cells a cell), or are centred on them (3 x 3 cells,
// those on the edges half inside), whichever way its rows are stored.
TEST(ImportRounding, AveragesToExactHalvesGoToEven) {
    // Whole numbers from -11 to 11, so that halves of both signs turn up and the expected average
    // can be worked out in integers, without any rounding of its own. The shapes below hold this
    // function by reference and must not outlive the test.
    const auto height = [](int x, int y) { return double((x * 7 + y * 3 + (x * y) % 5) % 23 - 11); };
    const struct {
        const char* label;
        RasterShape shape;
        std::vector<std::pair<int, int>> weights;  // source cells from 2k - 1 on, and their parts in a target cell
    } cases[] = {
        {"SharedEdges", {.width = 8640, .height = 4320, .transform = {0, 1.0 / 24, 0, 90, 0, -1.0 / 24},
                         .type = GDT_Int16, .value = [&](int, int x, int y) { return height(x, y); }},
         {{-1, 1}, {0, 1}}},
        {"CentredOnTheEdges",
         {.width = 8640, .height = 4321, .transform = {-1.0 / 48, 1.0 / 24, 0, 90 + 1.0 / 48, 0, -1.0 / 24},
          .type = GDT_Int16, .value = [&](int, int x, int y) { return height(x, y); }},
         {{-1, 1}, {0, 2}, {1, 1}}},
        // Stored from the south, as netCDF grids are.
        {"SharedEdgesSouthFirst",
         {.width = 8640, .height = 4320, .transform = {0, 1.0 / 24, 0, -90, 0, 1.0 / 24}, .type = GDT_Int16,
          .value = [&](int, int x, int y) { return height(x, 4319 - y); }},
         {{-1, 1}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        writeRaster(folder / "grid.tif", c.shape);
        importElevation((folder / "grid.tif").string(), folder / "etopo5.dat", {.resampling = Resampling::Average});
        const auto heights = readDatFile(folder / "etopo5.dat");
        ASSERT_EQ(heights.size(), 4320u * 2160u);
        long halves = 0, wrong = 0;
        for (int r = 0; r < 2160; ++r) {
            for (int col = 0; col < 4320; ++col) {
                long long sum = 0, parts = 0;
                for (const auto& [dy, wy] : c.weights) {
                    // Output row r is centred on 90 - r/12 degrees and reaches 1/24 degree either
                    // way, which takes in source rows 2r - 1 and 2r, and half of 2r + 1 when the
                    // cells are centred on the edges. For r = 0 the row -1 lies beyond the pole
                    // and is left out, its weight too, so parts falls from 4 to 2, or from 16 to
                    // 12.
                    const int y = 2 * r + dy;
                    if (y < 0 || y >= c.shape.height) continue;
                    for (const auto& [dx, wx] : c.weights) {
                        // Longitude wraps where latitude does not: for column 0 the cell to the
                        // west, -1, is column 8639. Adding 8640 first keeps the remainder from
                        // being negative.
                        const int x = (2 * col + dx + 8640) % 8640;
                        sum += static_cast<long long>(height(x, y)) * wx * wy;
                        parts += wx * wy;
                    }
                }
                // Floor division, since C++ division cuts towards zero; rest then lies from 0 to
                // parts - 1 for either sign. With sum -3 and parts 2, whole is -((3 + 1) / 2) = -2
                // and rest is 1.
                const long long whole = sum >= 0 ? sum / parts : -((-sum + parts - 1) / parts);
                const long long rest = sum - whole * parts;
                // At an exact half, whole is the lower neighbour, and adding its lowest bit moves
                // an odd one up to the even metre: -1.5 has whole -2 and stays, -2.5 has whole -3
                // and becomes -2.
                const long long expected = 2 * rest > parts ? whole + 1 : 2 * rest == parts ? whole + (whole & 1) : whole;
                halves += 2 * rest == parts;
                wrong += heights[static_cast<std::size_t>(r) * 4320 + col] != expected;
            }
        }
        // Without plenty of halves in the grid, a count of no wrong cells would say nothing about
        // how halves are rounded.
        EXPECT_GT(halves, 100000) << "the grid averages to few halves";
        EXPECT_EQ(wrong, 0) << "of " << halves << " exact halves";
    }
}

// A grid with no data in its three northern rows (87N to 90N), copied cell for cell.
RasterShape northernRowsMissing() {
    return {.type = GDT_Int16, .noData = -32768, .value = [](int, int, int y) { return y < 3 ? -32768.0 : 12.0; }};
}

TEST(ImportOptions, FillAndBandChooseWhatIsRead) {
    TempFolder folder;
    writeRaster(folder / "gaps.tif", northernRowsMissing());
    importElevation((folder / "gaps.tif").string(), folder / "etopo5.dat",
                    {.resampling = Resampling::Nearest, .fill = -7});
    auto heights = readDatFile(folder / "etopo5.dat");
    EXPECT_EQ(heights[0], -7);
    EXPECT_EQ(heights[35u * 4320 + 4319], -7) << "the last 5-minute row north of 87N";
    // Row 36 is centred on 87N itself, the edge between source rows 2 and 3. The nearest cell must
    // be the southern one, which has data; row 35, centred 1/12 degree further north, is still
    // filled.
    EXPECT_EQ(heights[36u * 4320], 12) << "the row on 87N";

    // Each band is level at 100 times its number, so 200 can come only from band 2, whatever the
    // resampling. The output of the first import is still there and has to be replaced.
    writeRaster(folder / "bands.tif", {.bands = 3, .value = [](int band, int, int) { return band * 100.0; }});
    importElevation((folder / "bands.tif").string(), folder / "etopo5.dat", {.band = 2});
    heights = readDatFile(folder / "etopo5.dat");
    EXPECT_TRUE(std::all_of(heights.begin(), heights.end(), [](std::int16_t h) { return h == 200; }));
}

// Heights in kilometres or feet become metres; a grid without a unit is in metres.
TEST(ImportUnits, ConvertsLengthsToMetres) {
    // The conversion must come before the rounding to whole metres: 8.848 km rounded first would
    // end as 9000 m. The feet check the rounding after it, as 1000 ft are 304.8 m and become 305.
    const struct {
        const char* unit;
        double value;
        std::int16_t metres;
    } cases[] = {
        {"", 12, 12},         {"metres", 12, 12},        {"m", -12, -12},
        {"km", 8.848, 8848},  {"Kilometers", -10.9, -10900},
        {"ft", 29029, 8848},  {"feet", -1000, -305},     {"US survey foot", 1000, 305},
        {"us-ft", 29029, 8848},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.unit + "'");
        TempFolder folder;
        writeRaster(folder / "grid.tif",
                    {.type = GDT_Float64, .value = [&](int, int, int) { return c.value; }, .unit = c.unit});
        importElevation((folder / "grid.tif").string(), folder / "etopo5.dat", {.resampling = Resampling::Nearest});
        const auto heights = readDatFile(folder / "etopo5.dat");
        EXPECT_TRUE(std::all_of(heights.begin(), heights.end(), [&](std::int16_t h) { return h == c.metres; }))
            << heights[0];
    }
}

// A global grid of a single column (each row one height all round) is resampled like any
// other, not taken for cells without data.
TEST(ImportShapes, OneColumnRoundTheGlobe) {
    TempFolder folder;
    writeRaster(folder / "column.tif", {.width = 1,
                                        .transform = {0, 360, 0, 90, 0, -1},
                                        .type = GDT_Int16,
                                        .value = [](int, int, int y) { return 100.0 + y; }});
    importElevation((folder / "column.tif").string(), folder / "etopo5.dat", {.resampling = Resampling::Nearest});
    const auto heights = readDatFile(folder / "etopo5.dat");
    ASSERT_EQ(heights.size(), 4320u * 2160u);
    // Row 12 would be centred on 89N, the edge between two source rows, while 11 and 13 lie
    // clearly to either side of it and give 100 and 101. Row 1000 falls in source row 83 and gives
    // 183.
    for (int row : {0, 11, 13, 1000, 2159}) {  // inside a source row, not on its edge
        SCOPED_TRACE(row);
        for (int c = 0; c < 4320; ++c) ASSERT_EQ(heights[static_cast<std::size_t>(row) * 4320 + c], 100 + row / 12);
    }
}

// Names that GDAL reads through its virtual file systems reach it: a grid in a zip
// archive or a gzip file gives what the grid itself gives.
TEST(ImportNames, ZipAndGzipNamesAreReadByGdal) {
    TempFolder folder;
    writeRaster(folder / "grid.tif", stripes({-3, 7, 1200, -4000}));
    importElevation((folder / "grid.tif").string(), folder / "direct.dat");
    const auto bytes = readBytes(folder / "grid.tif");
    // The archives are written through the same virtual names that the import is then given, so
    // GDAL does both the packing and the unpacking.
    for (const std::string& name : {"/vsizip/" + (folder / "grids.zip").string() + "/grid.tif",
                                   "/vsigzip/" + (folder / "grid.tif.gz").string()}) {
        SCOPED_TRACE(name);
        VSILFILE* out = VSIFOpenL(name.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(VSIFWriteL(bytes.data(), 1, bytes.size(), out), bytes.size());
        // Closing finishes the archive; until then it is not complete on disk, so the import has
        // to come after.
        VSIFCloseL(out);
        importElevation(name, folder / "through.dat");
        EXPECT_EQ(readBytes(folder / "through.dat"), readBytes(folder / "direct.dat"));
    }
}

// One input the import must refuse. The label also becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. The problem is looked for anywhere in the
// message, so it may be just a part of it.
struct RefusedCase {
    const char* label;
    std::function<std::string(const fs::path& folder)> makeInput;  // returns INPUT
    ImportOptions options;
    const char* problem;  // what the message must say
};

// Returns a function rather than writing at once, because the table is built before any test has a
// folder. Only the pointer to the name is kept, so pass a string literal or something else that
// lives as long as the table.
std::function<std::string(const fs::path&)> raster(RasterShape shape, const char* name = "grid.tif") {
    return [shape, name](const fs::path& folder) {
        writeRaster(folder / name, shape);
        return (folder / name).string();
    };
}

// A whole grid written by GDAL, then cut to a part of its length.
std::function<std::string(const fs::path&)> cut(RasterShape shape, const char* name, double part) {
    return [shape, name, part](const fs::path& folder) {
        writeRaster(folder / name, shape);
        // The length is rounded down to whole bytes. The header at the start stays as it was
        // written, so it goes on describing cells that are no longer there.
        fs::resize_file(folder / name, static_cast<std::uintmax_t>(double(fs::file_size(folder / name)) * part));
        return (folder / name).string();
    };
}

RasterShape wavy(const char* driver, std::vector<std::string> options = {}) {
    return {.type = GDT_Int16,
            .value = [](int, int x, int y) { return double((x * 7 + y * 13) % 500); },
            .driver = driver,
            .creationOptions = std::move(options)};
}

// Empty braces for the options mean the defaults. The counts are of output cells: three degrees
// without data are 36 rows of 4320, or 155520 cells, and the whole grid is 2160 x 4320 = 9331200.
// The height 32767.5 is refused because the even neighbour of that half is 32768, one above the
// largest 16-bit value.
const RefusedCase refusedCases[] = {
    {"Missing", [](const fs::path& f) { return (f / "grid.tif").string(); }, {},
     "cannot open it: No such file or directory"},
    {"MissingInSubdatasetName", [](const fs::path& f) { return "NETCDF:\"" + (f / "grid.nc").string() + "\":z"; }, {},
     "cannot open it: No such file or directory"},
    // GDAL's own last word here is "No such file or directory", of a file that is there.
    {"MissingVariableInSubdatasetName",
     [](const fs::path& f) {
         raster(wavy("netCDF", {"FORMAT=NC"}), "grid.nc")(f);
         return "NETCDF:\"" + (f / "grid.nc").string() + "\":nosuch";
     },
     {}, "is a netCDF file, but nosuch is not a variable"},
    {"FifoInSubdatasetName",
     [](const fs::path& f) {
         ::mkfifo((f / "grid.nc").c_str(), 0600);
         // Here the file name stands without quotes, the other way of writing a subdataset name.
         // An ordinary open of a FIFO for reading waits for a writer, and none comes, so the kind
         // of file has to be checked before it is opened.
         return "NETCDF:" + (f / "grid.nc").string() + ":z";
     },
     {}, "cannot open it: it is a FIFO, not a regular file"},
    {"NotAGrid",
     [](const fs::path& f) {
         writeBytes(f / "grid.tif", {'E', 'T', 'O', 'P', 'O', '5', '\n'});
         return (f / "grid.tif").string();
     },
     {}, "GDAL cannot read it"},
    {"Regional", raster({.width = 20, .height = 20, .transform = {10, 1, 0, 60, 0, -1}}), {},
     "it covers longitudes 10 to 30 and latitudes 40 to 60, not the whole globe"},
    {"NorthernHalf", raster({.height = 90}), {}, "latitudes 0 to 90, not the whole globe"},
    {"Projected",
     raster({.width = 100, .height = 100, .transform = {-2e7, 4e5, 0, 2e7, 0, -4e5}, .srs = "EPSG:3857"}), {},
     "it is in the projected coordinate system WGS 84 / Pseudo-Mercator"},
    {"NotGeoreferenced", raster({.georeferenced = false}), {}, "it does not say where its cells lie"},
    {"ThreeBands", raster({.bands = 3}), {}, "it has 3 bands"},
    {"NoSuchBand", raster({}), {.band = 2}, "it has 1 band, no band 2"},
    {"CutClassicNetcdf", cut(wavy("netCDF", {"FORMAT=NC"}), "grid.nc", 0.8), {}, "it is cut short"},
    // Found by fuzzing: the netCDF library crashes on this header rather than refusing it.
    {"AbsurdNetcdfDimensionCount",
     [](const fs::path& f) {
         fs::copy_file(fs::path(QUORVEL_FUZZ_CORPUS) / "netcdf_header" / "regression_dimension_count", f / "grid.nc");
         return (f / "grid.nc").string();
     },
     {}, "not a readable netCDF file: it declares more dimensions than the file holds"},
    {"CutGeoTiff", cut(wavy("GTiff"), "grid.tif", 0.5), {}, "it is cut short: its cells run to byte 130068"},
    {"CutCompressedGeoTiff", cut(wavy("GTiff", {"COMPRESS=DEFLATE"}), "grid.tif", 0.5), {}, "cannot read it: "},
    {"CutNetcdf4", cut(wavy("netCDF", {"FORMAT=NC4"}), "grid.nc", 0.5),
     {}, "GDAL cannot read it"},
    {"NorthernRowsWithoutData", raster(northernRowsMissing()), {.resampling = Resampling::Nearest},
     "155520 cells have no data, the first at latitude 90.0000, longitude 0.0000; give --fill"},
    {"AllWithoutData", raster({.noData = -1, .value = [](int, int, int) { return -1.0; }}), {},
     "9331200 cells have no data, the first at latitude 90.0000, longitude 0.0000"},
    {"AboveSixteenBitsAfterRounding", raster(stripes({0, 32767.5})), {.resampling = Resampling::Nearest},
     "the height 32767.5 at latitude 90.0000, longitude 1.0000 is outside the 16-bit range after rounding"},
    {"BelowSixteenBits", raster(stripes({-32769})), {}, "the height -32769 at latitude 90.0000, longitude 0.0000"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase; without it, failures would show the struct as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class ImportRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ImportRefuses, NamesInputAndProblemAndKeepsTheOldOutput) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const std::string input = c.makeInput(folder.path());
    const auto output = folder / "etopo5.raw";
    const std::vector<std::uint8_t> previous = {'o', 'l', 'd'};
    writeBytes(output, previous);
    // Taken after the input and the old output are in place, so that a difference later can come
    // only from the import, such as a temporary file left behind.
    const auto before = namesIn(folder.path());

    try {
        importElevation(input, output, c.options);
        // Records the failure without leaving the test, so the checks on the old output and the
        // folder still run.
        ADD_FAILURE() << "the input was accepted";
    } catch (const ImportError& refusal) {
        EXPECT_EQ(refusal.file(), input);
        EXPECT_NE(refusal.problem().find(c.problem), std::string::npos) << refusal.problem();
    }
    EXPECT_EQ(readBytes(output), previous);
    EXPECT_EQ(namesIn(folder.path()), before) << "nothing else left beside it";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ImportRefuses, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImportOutput, RefusedWhenItCannotBeMadeAndLeavesNothing) {
    TempFolder folder;
    const auto input = folder / "grid.tif";
    writeRaster(input, {});
    // The folder is given a file so that the test can also show that its contents are left alone.
    fs::create_directory(folder / "etopo5.raw");
    writeBytes(folder / "etopo5.raw" / "kept", {1});
    const struct {
        fs::path output;
        const char* problem;
    } cases[] = {
        {folder / "etopo5.raw", "it is a folder, not a regular file"},
        {folder / "absent" / "etopo5.raw", "cannot create a temporary file beside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        try {
            importElevation(input.string(), c.output);
            ADD_FAILURE() << "the output was written";
        } catch (const ImportError& refusal) {
            // The grid is good here, so the refusal has to name the output, not the input as in
            // ImportRefuses.
            EXPECT_EQ(refusal.file(), c.output);
            EXPECT_NE(refusal.problem().find(c.problem), std::string::npos) << refusal.problem();
        }
        // Checked after each case: no temporary file stays, and the missing parent folder "absent"
        // is not created.
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"etopo5.raw", "grid.tif"}));
        EXPECT_EQ(namesIn(folder / "etopo5.raw"), std::vector<std::string>{"kept"});
    }
}

}  // namespace
}  // namespace quorvel::test
