/*
 * Tests the reading of elevation grids into blocks of Int16 metres, by openRasterGrid through GDAL
 * and by openPreparedGrid for prepared files. Most tests describe a small grid in a Fixture, have
 * makeGrid write it as a GeoTIFF in a temporary folder, open it, and compare the levels' shapes
 * and the blocks read with worked values or with GDAL's own read. Blocks may start before the
 * first cell or run past the last, so wrapping and no-data margins are checked as well as the
 * cells. Some tests read grids installed with other packages and skip when those are absent.
 */
#include "geo_functions.h"
#include "grid_geometry.h"
#include "prepared_grid.h"
#include "raster_grid.h"
#include "temp_folder.h"

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Block = std::vector<std::int16_t>;

// Closing is also what flushes a dataset that was being written, so makeGrid relies on this to
// finish its file. unique_ptr does not call it for a null pointer.
struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, CloseDataset>;

// What a fixture grid is made of; values are given per (row, column).
struct Fixture {
    // The defaults make a regional grid of half-degree cells from 10 to 14 degrees east and 50
    // down to 47 north: 8 x 0.5 and 6 x 0.5 degrees.
    int width = 8, height = 6;
    // In GDAL's order: west edge, cell width, rotation, north edge, rotation, cell height, the
    // last negative when rows run southward.
    std::array<double, 6> geoTransform{10, 0.5, 0, 50, 0, -0.5};
    GDALDataType type = GDT_Int16;
    int epsg = 4326;  // 0 for none
    std::string areaOrPoint;
    std::string unit;
    // Left unset, neither is written to the file, which is not the same as writing a no-data value
    // of 0 or a scale of 1.
    std::optional<double> noData, scale;
    // The number stored in the file, before any scale or unit is applied. By default it tells its
    // own cell: row 2, column 5 holds 205.
    std::function<double(int row, int column)> value = [](int row, int column) { return row * 100 + column; };
    std::vector<int> overviews;  // factors
    bool externalOverviews = false;
    std::vector<std::string> creation;  // GeoTIFF creation options, NAME=VALUE
};

// Writes the fixture as a one-band GeoTIFF and returns its path. The file is closed on return, so
// a test can open it at once. It throws when the dataset, the cells or the overviews cannot be
// made; the results of the metadata calls are not looked at.
fs::path makeGrid(const fs::path& file, const Fixture& fixture) {
    // Calling this again in the same process does no harm, so each grid made can ask for the
    // drivers.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    {
        CPLStringList options;
        for (const std::string& option : fixture.creation) options.AddString(option.c_str());
        Dataset dataset(driver->Create(file.c_str(), fixture.width, fixture.height, 1, fixture.type, options.List()));
        if (!dataset) throw std::runtime_error("cannot make " + file.string());
        // A copy, because the fixture is const and SetGeoTransform takes a pointer to plain
        // doubles.
        auto geoTransform = fixture.geoTransform;
        dataset->SetGeoTransform(geoTransform.data());
        if (fixture.epsg) {
            OGRSpatialReference srs;
            srs.importFromEPSG(fixture.epsg);
            dataset->SetSpatialRef(&srs);
        }
        if (!fixture.areaOrPoint.empty()) dataset->SetMetadataItem(GDALMD_AREA_OR_POINT, fixture.areaOrPoint.c_str());
        GDALRasterBand* band = dataset->GetRasterBand(1);
        if (!fixture.unit.empty()) band->SetUnitType(fixture.unit.c_str());
        if (fixture.noData) band->SetNoDataValue(*fixture.noData);
        if (fixture.scale) band->SetScale(*fixture.scale);
        std::vector<double> values(static_cast<std::size_t>(fixture.width) * static_cast<std::size_t>(fixture.height));
        for (int r = 0; r < fixture.height; ++r)
            for (int c = 0; c < fixture.width; ++c)
                values[static_cast<std::size_t>(r * fixture.width + c)] = fixture.value(r, c);
        // The cells are handed over as doubles and GDAL converts them to the fixture's type, so
        // one value function serves integer and floating grids. The scale is not applied here.
        if (band->RasterIO(GF_Write, 0, 0, fixture.width, fixture.height, values.data(), fixture.width,
                           fixture.height, GDT_Float64, 0, 0) != CE_None)
            throw std::runtime_error("cannot write " + file.string());
        // The dataset is still open for writing, so GDAL puts these overviews inside the file. The
        // 0 and null band list mean all bands.
        if (!fixture.overviews.empty() && !fixture.externalOverviews &&
            dataset->BuildOverviews("AVERAGE", static_cast<int>(fixture.overviews.size()), fixture.overviews.data(), 0,
                                    nullptr, nullptr, nullptr) != CE_None)
            throw std::runtime_error("cannot make overviews of " + file.string());
    }
    // A dataset opened read-only cannot take the overviews in, so GDAL writes them beside it as an
    // .ovr file. The block above has to close the grid first.
    if (fixture.externalOverviews) {
        Dataset dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        if (dataset->BuildOverviews("AVERAGE", static_cast<int>(fixture.overviews.size()), fixture.overviews.data(),
                                    0, nullptr, nullptr, nullptr) != CE_None)
            throw std::runtime_error("cannot make overviews of " + file.string());
    }
    return file;
}

// GDAL's own read of a window of a level, for comparing with the reader's.
Block gdalRead(const fs::path& file, int level, int row, int rows, int column, int columns) {
    Dataset dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    GDALRasterBand* band = dataset->GetRasterBand(1);
    if (level > 0) {
        // GDAL keeps the overviews in the order they were made; the reader's levels go
        // from fine to coarse.
        std::vector<GDALRasterBand*> overviews;
        for (int i = 0; i < band->GetOverviewCount(); ++i) overviews.push_back(band->GetOverview(i));
        std::sort(overviews.begin(), overviews.end(),
                  [](GDALRasterBand* a, GDALRasterBand* b) { return a->GetXSize() > b->GetXSize(); });
        // Level 0 is the grid itself, so level 1 is the widest overview, at index 0. For overviews
        // made as {4, 2} the sort turns widths 24, 48 into 48, 24. A level the file lacks throws
        // from at().
        band = overviews.at(static_cast<std::size_t>(level - 1));
    }
    Block out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    // GDAL takes the column before the row and the width before the height, the other way round
    // from this function's parameters and readBlock's.
    EXPECT_EQ(band->RasterIO(GF_Read, column, row, columns, rows, out.data(), columns, rows, GDT_Int16, 0, 0),
              CE_None);
    return out;
}

// The text of the refusal, or "(opened)" when there was none, so that a test searching for words
// fails and shows that the grid opened. Exceptions not derived from runtime_error pass through.
std::string refusalOf(const fs::path& file) {
    try {
        openRasterGrid(file);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(opened)";
}

// Overviews of odd sizes, inside the file and beside it: each level placed by its own
// size over the same extent, finest first, read as GDAL reads it.
TEST(RasterGrid, levelsOfAGridWithOverviews) {
    for (const bool external : {false, true}) {
        SCOPED_TRACE(external ? "external .ovr" : "internal overviews");
        test::TempFolder folder;
        Fixture fixture;
        fixture.width = 95;
        fixture.height = 90;
        fixture.geoTransform = {5.75, 1.0 / 120, 0, 50.25, 0, -1.0 / 120};
        // Made coarse first on purpose, so that a reader that kept GDAL's order would fail the
        // finest-first check.
        fixture.overviews = {4, 2};
        fixture.externalOverviews = external;
        const fs::path file = makeGrid(folder / "odd.tif", fixture);
        if (external) {
            ASSERT_TRUE(fs::exists(folder / "odd.tif.ovr"));
        }

        const auto grid = openRasterGrid(file);
        EXPECT_EQ(grid->path(), file);
        const auto& levels = grid->levels();
        ASSERT_EQ(levels.size(), 3u);
        // GDAL rounds overview sizes up: 95 / 2 gives 48, 95 / 4 gives 24 and 90 / 4 gives 23.
        const int sizes[3][2] = {{95, 90}, {48, 45}, {24, 23}};
        for (std::size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE("level " + std::to_string(i));
            const GridShape& shape = levels[i];
            EXPECT_EQ(shape.columns, sizes[i][0]);
            EXPECT_EQ(shape.rows, sizes[i][1]);
            EXPECT_EQ(shape.recordValues, shape.columns);
            // The step is the whole extent shared among the level's own cells, not the first step
            // doubled. Level 1 has 48 columns over 95/120 degree, about 60.63 cells a degree where
            // halving 120 would give 60.
            const double stepX = 95.0 / 120 / sizes[i][0], stepY = 90.0 / 120 / sizes[i][1];
            EXPECT_DOUBLE_EQ(shape.cellsPerDegree, 1 / stepX);
            EXPECT_DOUBLE_EQ(shape.firstLongitude, 5.75 + stepX / 2);
            EXPECT_DOUBLE_EQ(shape.firstLatitude, 50.25 - stepY / 2);
            EXPECT_EQ(shape.registration, GridRegistration::CellCentred);
            EXPECT_FALSE(shape.wraps);
            EXPECT_EQ(shape.layout, WideRowLayout);
            const int level = static_cast<int>(i);
            EXPECT_EQ(grid->readBlock(level, 0, shape.rows, 0, shape.columns),
                      gdalRead(file, level, 0, shape.rows, 0, shape.columns));
        }
    }
}

// GDAL gives a grid-line file's geotransform half a cell out from the first line; the
// first value is on that line, as it is at the first centre of a cell-centred grid.
TEST(RasterGrid, firstValueOfCellCentredAndGridLineGrids) {
    test::TempFolder folder;
    Fixture area;
    area.width = 360;
    area.height = 180;
    area.geoTransform = {-180, 1, 0, 90, 0, -1};
    Fixture point = area;
    // One column and one row more than the cell-centred grid: with values on the lines, both 180W
    // and 180E, and both poles, have their own.
    point.width = 361;
    point.height = 181;
    point.geoTransform = {-180.5, 1, 0, 90.5, 0, -1};
    point.areaOrPoint = GDALMD_AOP_POINT;
    const fs::path areaFile = makeGrid(folder / "area.tif", area);
    const fs::path pointFile = makeGrid(folder / "point.tif", point);
    {
        // The file itself puts its first value on 180W, 90N.
        CPLConfigOptionSetter raw("GTIFF_POINT_GEO_IGNORE", "TRUE", false);
        // The option has to be set before the file is opened. Its setter puts the old value back
        // at the end of this block, so the reader below meets GDAL's usual half-cell shift.
        Dataset dataset(GDALDataset::Open(pointFile.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        double gt[6];
        ASSERT_EQ(dataset->GetGeoTransform(gt), CE_None);
        EXPECT_EQ(gt[0], -180);
        EXPECT_EQ(gt[3], 90);
    }
    const GridShape cells = openRasterGrid(areaFile)->levels().front();
    EXPECT_EQ(cells.registration, GridRegistration::CellCentred);
    // The west edge plus half a cell, -180 + 0.5; the latitude likewise is 90 - 0.5.
    EXPECT_EQ(cells.firstLongitude, -179.5);
    EXPECT_EQ(cells.firstLatitude, 89.5);
    EXPECT_EQ(cells.columns, 360);
    EXPECT_TRUE(cells.wraps);

    const GridShape lines = openRasterGrid(pointFile)->levels().front();
    EXPECT_EQ(lines.registration, GridRegistration::GridLines);
    EXPECT_EQ(lines.firstLongitude, -180);
    EXPECT_EQ(lines.firstLatitude, 90);
    EXPECT_EQ(lines.columns, 360) << "the last column repeats the first meridian";
    EXPECT_EQ(lines.rows, 181);
    EXPECT_EQ(lines.cellsPerDegree, 1);
    EXPECT_TRUE(lines.wraps);
}

// A global grid's blocks are taken round it, across the antimeridian and wider than the
// globe; rows beyond the poles are without data.
TEST(RasterGrid, globalGridWrapsRoundTheAntimeridian) {
    test::TempFolder folder;
    Fixture fixture;
    fixture.width = 73;  // 5 degrees, the last column on 180E repeating 180W
    fixture.height = 37;
    fixture.geoTransform = {-182.5, 5, 0, 92.5, 0, -5};
    fixture.areaOrPoint = GDALMD_AOP_POINT;
    fixture.noData = -999;
    // The remainder makes column 72 repeat column 0, as values on the same meridian must; dropping
    // that column then loses nothing.
    fixture.value = [](int row, int column) { return row * 100 + column % 72; };
    fixture.overviews = {2};
    const auto grid = openRasterGrid(makeGrid(folder / "global.tif", fixture));
    ASSERT_EQ(grid->levels().size(), 2u);
    ASSERT_EQ(grid->levels()[0].columns, 72);

    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const GridShape& shape = grid->levels()[static_cast<std::size_t>(level)];
        EXPECT_TRUE(shape.wraps);
        EXPECT_DOUBLE_EQ(shape.columns / shape.cellsPerDegree, 360);
        const int n = shape.columns;
        // At level 0, where n is 72, west is columns 67 to 71 and east 0 to 6. The block across
        // asks for -5 to 6 and must be the two side by side.
        const Block west = grid->readBlock(level, 3, 4, n - 5, 5), east = grid->readBlock(level, 3, 4, 0, 7);
        const Block across = grid->readBlock(level, 3, 4, -5, 12);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 12; ++c)
                EXPECT_EQ(across[static_cast<std::size_t>(r * 12 + c)],
                          c < 5 ? west[static_cast<std::size_t>(r * 5 + c)] : east[static_cast<std::size_t>(r * 7 + c - 5)]);
        // Columns 67 to 78 at level 0 are the same meridians as -5 to 6, so counting on past the
        // end must give the same block as counting back from the start.
        EXPECT_EQ(grid->readBlock(level, 3, 4, n - 5, 12), across) << "past the last column";

        // Two and a half times round, from the far side of the antimeridian.
        const Block row = grid->readBlock(level, 2, 1, 0, n);
        // At level 0 this is 180 columns from column -75, so one request passes the seam more than
        // once.
        const int wide = n * 5 / 2;
        const Block around = grid->readBlock(level, 2, 1, -n - 3, wide);
        // The whole turn in the start drops out of the index and leaves c - 3. Adding n before the
        // second remainder keeps it from being negative: for n of 72, c = 0 gives -3, then 69.
        for (int c = 0; c < wide; ++c)
            EXPECT_EQ(around[static_cast<std::size_t>(c)], row[static_cast<std::size_t>(((c - 3) % n + n) % n)]);
    }
    // Rows -2 to 38 of a grid whose rows are 0 to 36. Entries 0, 1, 39 and 40 lie beyond the
    // poles, entry 2 is row 0 and entry 38 is row 36, with the value 3600.
    const Block poles = grid->readBlock(0, -2, 41, 0, 1);
    for (int r : {0, 1, 39, 40}) EXPECT_EQ(poles[static_cast<std::size_t>(r)], -999);
    EXPECT_EQ(poles[2], 0);
    EXPECT_EQ(poles[38], 3600);
}

// Around a regional grid: its no-data value, or without one the lowest value.
TEST(RasterGrid, outsideARegionalGridIsNoData) {
    for (const std::optional<double> noData : {std::optional<double>(-9999), std::optional<double>()}) {
        SCOPED_TRACE(noData ? "no-data -9999" : "no no-data value");
        test::TempFolder folder;
        Fixture fixture;
        fixture.noData = noData;
        const auto grid = openRasterGrid(makeGrid(folder / "region.tif", fixture));
        // The margin's value and the reported one differ in the second case: noData() stays empty
        // while cells outside still read as MissingHeight.
        const std::int16_t none = noData ? static_cast<std::int16_t>(*noData) : MissingHeight;
        EXPECT_EQ(grid->noData(), noData ? std::optional<std::int16_t>(none) : std::nullopt);
        // One row before the grid and one after, two columns on either side: entry (1, 2) of the
        // block is cell (0, 0).
        const Block block = grid->readBlock(0, -1, 8, -2, 12);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 12; ++c) {
                const int row = r - 1, column = c - 2;
                // The 6 and 8 are the default fixture's height and width and have to change with
                // them.
                const bool inside = row >= 0 && row < 6 && column >= 0 && column < 8;
                EXPECT_EQ(block[static_cast<std::size_t>(r * 12 + c)], inside ? row * 100 + column : none)
                    << "row " << row << ", column " << column;
            }
        EXPECT_EQ(grid->readBlock(0, 10, 2, 20, 3), Block(6, none)) << "wholly outside";
    }
}

// Heights in other types and units become metres rounded half to even; cells without
// data, and NaN, become the lowest value.
TEST(RasterGrid, heightsConvertedToMetres) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case gives six stored values, two rows of three, and the metres expected. With a scale
    // of 0.5, 3 and 5 become 1.5 and 2.5, and both round to 2, which rounding away from zero would
    // not give. In feet, 1000 is 304.8 and so 305. In US survey feet, 3937 is 1200 metres exactly.
    struct Case {
        const char* name;
        GDALDataType type;
        const char* unit;
        std::optional<double> scale, noData;
        std::vector<double> values;
        Block metres;
    } cases[] = {
        {"half metres", GDT_Int16, "m", 0.5, std::nullopt, {1, 3, 5, -1, -3, 7}, {0, 2, 2, 0, -2, 4}},
        {"feet", GDT_Float32, "feet", std::nullopt, -1e30, {10, 1000, -1000, -1e30, nan, 29000},
         {3, 305, -305, MissingHeight, MissingHeight, 8839}},
        {"US survey feet", GDT_Float64, "US survey foot", std::nullopt, std::nullopt, {3937, -3937, 0, 1, 2, 3},
         {1200, -1200, 0, 0, 1, 1}},
        {"kilometres", GDT_Float32, "km", std::nullopt, std::nullopt, {0.25, -10.5, 8.75, 0, 1, 2},
         {250, -10500, 8750, 0, 1000, 2000}},
        {"Int32 metres", GDT_Int32, "", std::nullopt, std::nullopt, {32767, -32767, 0, 1, 2, 3},
         {32767, -32767, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        Fixture fixture;
        fixture.width = 3;
        fixture.height = 2;
        fixture.type = c.type;
        fixture.unit = c.unit;
        fixture.scale = c.scale;
        fixture.noData = c.noData;
        fixture.value = [&](int row, int column) { return c.values[static_cast<std::size_t>(row * 3 + column)]; };
        const auto grid = openRasterGrid(makeGrid(folder / "grid.tif", fixture));
        EXPECT_EQ(grid->readBlock(0, 0, 2, 0, 3), c.metres);
        // Starts on the last cell and runs one column past the edge, so a converted value and a
        // margin value come in the same row.
        EXPECT_EQ(grid->readBlock(0, 1, 1, 2, 2), (Block{c.metres[5], grid->noData().value_or(MissingHeight)}));
    }
}

// A converted block larger than the reader converts at once, each row where it belongs.
TEST(RasterGrid, largeConvertedBlockEqualsGdalsRead) {
    test::TempFolder folder;
    Fixture fixture;
    fixture.width = 1100;
    fixture.height = 600;
    fixture.type = GDT_Float32;
    // Each value ends in a half, so a wrong rounding shows at once: 0.5 must give 0 and 1.5 must
    // give 2. The largest, 4205.5, is exact in a float.
    fixture.value = [](int row, int column) { return row * 7 + column % 13 + 0.5; };
    const fs::path file = makeGrid(folder / "floats.tif", fixture);
    // Three rows too many at either end: block row 3 is the grid's row 0, and block row 603 is the
    // first beyond its last, 599.
    const Block block = openRasterGrid(file)->readBlock(0, -3, 606, 0, 1100);
    ASSERT_EQ(block.size(), 606u * 1100u);
    // GDAL's own conversion to Int16 rounds halves away from zero; the reader to even.
    Dataset dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    std::vector<float> values(600 * 1100);
    ASSERT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 1100, 600, values.data(), 1100, 600, GDT_Float32,
                                                  0, 0),
              CE_None);
    // nearbyint follows the current rounding mode, which by default takes halves to even. An
    // ASSERT stops at the first wrong cell instead of reporting up to 660,000 of them.
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(block[3 * 1100 + i], std::nearbyint(values[i])) << "row " << i / 1100 << ", column " << i % 1100;
    EXPECT_EQ(block[2 * 1100], MissingHeight);
    EXPECT_EQ(block[603 * 1100], MissingHeight);
}

TEST(RasterGrid, heightBeyondInt16IsRefusedWithItsCell) {
    test::TempFolder folder;
    Fixture fixture;
    fixture.type = GDT_Float32;
    fixture.unit = "ft";
    // 120000 feet are 36576 metres, above Int16's 32767, while the other cells, at 10 feet, fit.
    fixture.value = [](int row, int column) { return row == 4 && column == 6 ? 120000.0 : 10.0; };
    const fs::path file = makeGrid(folder / "deep.tif", fixture);
    const auto grid = openRasterGrid(file);
    // Opening the grid succeeds, and so does a read of rows 0 to 3: the height is refused when a
    // block that holds it is read.
    EXPECT_NO_THROW(grid->readBlock(0, 0, 4, 0, 8));
    try {
        // The bad cell is at row 2, column 3 of this block. The message must name its place in the
        // grid, row 4 and column 6, and give the height in metres.
        grid->readBlock(0, 2, 4, 3, 5);
        FAIL() << "read";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("row 4, column 6"), std::string::npos) << message;
        EXPECT_NE(message.find("36576"), std::string::npos) << message;
    }
}

// Grids that cannot be drawn, each refused with the file's name and the reason.
TEST(RasterGrid, refusals) {
    // make puts a file in the folder, or leaves it missing, and returns its path; says lists the
    // words the refusal must hold.
    struct Case {
        const char* name;
        std::function<fs::path(const test::TempFolder&)> make;
        std::vector<std::string> says;
    } cases[] = {
        {"no file", [](const test::TempFolder& f) { return f / "missing.tif"; }, {"missing.tif: no such file"}},
        {"not a raster",
         [](const test::TempFolder& f) {
             // The stream is a temporary that closes at the end of this statement, so the text is
             // on disk before the path is returned.
             std::ofstream(f / "notes.tif") << "heights, some day\n";
             return f / "notes.tif";
         },
         {"notes.tif: not a raster grid GDAL reads"}},
        {"projected",
         [](const test::TempFolder& f) {
             Fixture fixture;
             fixture.epsg = 32633;
             fixture.geoTransform = {500000, 30, 0, 5000000, 0, -30};
             return makeGrid(f / "utm.tif", fixture);
         },
         {"utm.tif: ", "WGS 84 / UTM zone 33N", "not in longitudes and latitudes"}},
        {"no coordinate system, not degrees",
         [](const test::TempFolder& f) {
             Fixture fixture;
             fixture.epsg = 0;
             // With no system named, the numbers have to speak: an easting of 500000 cannot be a
             // longitude.
             fixture.geoTransform = {500000, 30, 0, 5000000, 0, -30};
             return makeGrid(f / "metres.tif", fixture);
         },
         {"metres.tif: it has no coordinate system", "not one of longitudes and latitudes"}},
        {"south up",
         [](const test::TempFolder& f) {
             Fixture fixture;
             // The same extent as the default grid, 47 to 50 north, but with its first row at the
             // south.
             fixture.geoTransform = {10, 0.5, 0, 47, 0, 0.5};
             return makeGrid(f / "south-up.tif", fixture);
         },
         {"south-up.tif: its rows run from south to north", "gdalwarp"}},
        {"cells not square",
         [](const test::TempFolder& f) {
             Fixture fixture;
             fixture.geoTransform = {10, 0.5, 0, 50, 0, -0.25};
             return makeGrid(f / "oblong.tif", fixture);
         },
         {"oblong.tif: its cells are not square: 0.5 degrees east by 0.25 degrees north"}},
        {"not a length",
         [](const test::TempFolder& f) {
             Fixture fixture;
             fixture.unit = "degC";
             return makeGrid(f / "warm.tif", fixture);
         },
         {"warm.tif: its heights are in 'degC'"}},
        {"large without overviews",
         [](const test::TempFolder& f) {
             // A VRT claims the size without a cell on disk.
             std::ofstream(f / "huge.vrt") << R"(<VRTDataset rasterXSize="86400" rasterYSize="43200">
  <SRS>EPSG:4326</SRS>
  <GeoTransform>-180, 0.004166666666666667, 0, 90, 0, -0.004166666666666667</GeoTransform>
  <VRTRasterBand dataType="Int16" band="1"/>
</VRTDataset>
)";
             // At 360 / 86400 degree a cell this is about 3.7 thousand million cells, so the
             // refusal has to come from the declared size and the lack of overviews.
             return f / "huge.vrt";
         },
         {"huge.vrt: 86400 x 43200 cells and no overviews; a map of it would read the whole grid.",
          "Prepare it once with quorvel-prepare ", "huge.vrt PREPARED.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const fs::path file = c.make(folder);
        const std::string message = refusalOf(file);
        // rfind from position 0 can match only at the start, so the message has to begin with the
        // file's full path.
        EXPECT_EQ(message.rfind(file.string(), 0), 0u) << message;
        for (const std::string& words : c.says) EXPECT_NE(message.find(words), std::string::npos) << message;
    }
}

// ferret's netCDF files (any driver, not only GeoTIFF): no coordinate system, coordinates
// in single precision, the 20-minute grid's last column repeating its first meridian.
TEST(RasterGrid, ferretNetcdfGridsWrapAsDegrees) {
    const struct {
        const char* name;
        // width is the file's own number of columns and columns what the reader should keep; they
        // differ where the last column repeats the first, 1081 against 1080.
        int width, columns, rows;
        double cellsPerDegree, firstLongitude, firstLatitude;
    } grids[] = {
        {"etopo5.cdf", 4320, 4320, 2161, 12, 0, 90},
        {"etopo20.cdf", 1081, 1080, 540, 3, 20.1666667, 89.8333154},  // its north edge is at 89.99998N
    };
    for (const auto& expected : grids) {
        SCOPED_TRACE(expected.name);
        const fs::path file = fs::path("/usr/share/ferret-vis/data") / expected.name;
        // The skip returns from the whole test, so grids later in the list are not tried either.
        if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed (ferret-datasets)";
        const auto grid = openRasterGrid(file);
        ASSERT_EQ(grid->levels().size(), 1u);
        const GridShape& shape = grid->levels().front();
        EXPECT_EQ(shape.columns, expected.columns);
        EXPECT_EQ(shape.rows, expected.rows);
        EXPECT_DOUBLE_EQ(shape.cellsPerDegree, expected.cellsPerDegree);
        EXPECT_TRUE(shape.wraps);
        EXPECT_NEAR(shape.firstLongitude, expected.firstLongitude, 1e-6);
        EXPECT_NEAR(shape.firstLatitude, expected.firstLatitude, 1e-6);

        // Its Float32 metres as GDAL reads them, rounded half to even, round the globe.
        const int width = expected.width, columns = expected.columns, wide = columns + 10;
        Dataset dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        std::vector<float> values(static_cast<std::size_t>(width) * 3);
        ASSERT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 200, width, 3, values.data(), width, 3,
                                                      GDT_Float32, 0, 0),
                  CE_None);
        // Four columns before the first and six past the last, so the seam is crossed at both
        // ends.
        const Block block = grid->readBlock(0, 200, 3, -4, wide);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < wide; ++c) {
                // Entry 0 is column -4, which comes to 4316 in a grid of 4320 columns and 1076 in
                // one of 1080.
                const int column = ((c - 4) % columns + columns) % columns;
                // The block's rows are wide entries long, but the file's are width long, the
                // repeated column included, so each side is indexed by its own stride.
                ASSERT_EQ(block[static_cast<std::size_t>(r * wide + c)],
                          std::nearbyint(values[static_cast<std::size_t>(r * width + column)]))
                    << "row " << r << ", column " << c;
            }
    }
}

// The module's entry, after the module's start has made only GeoTIFF readable: a netCDF
// grid opens all the same. (ctest runs each test in a process of its own, in which
// nothing else has registered GDAL's drivers.)
TEST(RasterGrid, moduleOpensAnyDriverAfterItsStart) {
    const fs::path file = "/usr/share/ferret-vis/data/etopo60.cdf";
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed (ferret-datasets)";
    const GeoFunctions& geo = geoFunctions();
    // The order is what is tested: prepare first, then openGrid on a format that prepare has not
    // made readable.
    geo.prepare();
    const auto grid = geo.openGrid(file);
    EXPECT_EQ(grid->path(), file);
    EXPECT_EQ(grid->levels().front().columns, 360);
    // The second handle lives just for this comparison, while the first stays open and has to read
    // the same row.
    EXPECT_EQ(geo.openGrid(file)->readBlock(0, 90, 1, 0, 360), grid->readBlock(0, 90, 1, 0, 360))
        << "each grid a handle of its own";
}

// The real 30-second regional grid, against gdal_translate's copy of a window of it.
TEST(RasterGrid, terraElevationGrid) {
    const fs::path file = "/usr/lib/R/site-library/terra/ex/elev.tif";
    if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed (r-cran-terra)";
    const auto grid = openRasterGrid(file);
    ASSERT_EQ(grid->levels().size(), 1u);
    const GridShape& shape = grid->levels().front();
    EXPECT_EQ(shape.columns, 95);
    EXPECT_EQ(shape.rows, 90);
    EXPECT_NEAR(shape.cellsPerDegree, 120, 1e-9);
    // The file's west edge plus half a cell of 1/120 degree; the latitude below is the north edge
    // less the same.
    EXPECT_NEAR(shape.firstLongitude, 5.7416667 + 1.0 / 240, 1e-7);
    EXPECT_NEAR(shape.firstLatitude, 50.1916667 - 1.0 / 240, 1e-7);
    EXPECT_EQ(shape.registration, GridRegistration::CellCentred);
    EXPECT_FALSE(shape.wraps);
    EXPECT_EQ(grid->noData(), std::int16_t{-32768});

    // The shell's exit status tells whether the tool is there. The checks above have run by now,
    // and a failure among them still counts.
    if (std::system("command -v gdal_translate >/dev/null") != 0) GTEST_SKIP() << "gdal_translate is not installed";
    test::TempFolder folder;
    const fs::path window = folder / "window.bil";
    // -srcwin takes column, row, width and height, so 20 10 50 30 is the window that readBlock
    // below names as row 10, 30 rows, column 20, 50 columns.
    const std::string command = "gdal_translate -q -of ENVI -srcwin 20 10 50 30 '" + file.string() + "' '" +
                                window.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<std::uint8_t> bytes = test::readBytes(window);
    // The ENVI format stores bare cells, two bytes each, with its header in another file; any
    // other size would make the copy into Int16 values meaningless.
    ASSERT_EQ(bytes.size(), 50u * 30u * 2u);
    Block expected(50 * 30);
    std::memcpy(expected.data(), bytes.data(), bytes.size());
    EXPECT_EQ(grid->readBlock(0, 10, 30, 20, 50), expected);
    // Guards the comparison itself: a window wholly without data would match a reader that
    // returned nothing but the no-data value.
    EXPECT_NE(std::count(expected.begin(), expected.end(), std::int16_t{-32768}), static_cast<long>(expected.size()));
}

// A prepared grid read through libtiff is what GDAL's reader gives of it, level for level
// and cell for cell, across the antimeridian, beyond a regional grid's edges and for
// either registration; a file that is anything else is left to GDAL's reader.
TEST(PreparedGridReader, ReadsWhatGdalsReaderReads) {
    test::TempFolder folder;
    // Tiles of 16 leave part-filled ones at the regional grid's edges: 75 columns are four tiles
    // and 11 cells, 53 rows three tiles and 5 cells.
    const std::vector<std::string> tiled{"TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE", "PREDICTOR=2"};
    Fixture regional;
    regional.width = 75, regional.height = 53;
    regional.noData = -32768;
    // Scatters no-data cells among the heights, such as cell (0, 0), where the sum is 0; cell (1,
    // 1) has the sum 48 and holds 91 - 17 = 74. Heights run from -1258 to 4732, well inside Int16.
    regional.value = [](int r, int c) { return (r * 37 + c * 11) % 61 == 0 ? -32768 : r * 91 - c * 17; };
    regional.overviews = {2, 4};
    regional.creation = tiled;
    Fixture global;
    global.width = 144, global.height = 72;
    // 144 x 2.5 degrees is exactly one turn, so this grid has values on lines but no repeated
    // column, unlike the global grids made above.
    global.geoTransform = {-180, 2.5, 0, 90, 0, -2.5};
    global.areaOrPoint = "Point";
    global.overviews = {2, 4, 8};
    global.creation = tiled;
    global.creation.push_back("COMPRESS=ZSTD");
    // In readBlock's order. The regional windows run over the edges: the one at level 2, which has
    // 14 rows and 19 columns, takes one cell more on each side. The global ones cross the seam,
    // and 400 columns from -20 go round the 144 more than twice.
    struct Window {
        int level, row, rows, column, columns;
    };
    const struct {
        const char* name;
        const Fixture& fixture;
        std::vector<Window> windows;
    } cases[] = {
        {"regional.tif", regional, {{0, 0, 53, 0, 75}, {0, -5, 20, -7, 30}, {0, 40, 20, 60, 30}, {1, 3, 10, 5, 33}, {2, -1, 16, -1, 21}}},
        {"global.tif", global, {{0, 0, 72, 0, 144}, {0, 10, 20, 130, 40}, {0, -3, 9, -20, 400}, {1, 5, 30, 60, 50}, {3, 0, 9, -4, 26}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = makeGrid(folder / c.name, c.fixture);
        const auto prepared = openPreparedGrid(file);
        ASSERT_TRUE(prepared);
        const auto gdal = openRasterGrid(file);
        // An ASSERT, because the loop indexes both lists by the length of one.
        ASSERT_EQ(prepared->levels().size(), gdal->levels().size());
        for (std::size_t k = 0; k < gdal->levels().size(); ++k) {
            const GridShape &a = prepared->levels()[k], &b = gdal->levels()[k];
            EXPECT_EQ(a.columns, b.columns) << k;
            EXPECT_EQ(a.rows, b.rows) << k;
            // Compared exactly, not within a tolerance: both readers have to come to the same
            // doubles, or a map's sampling could depend on which one opened the grid.
            EXPECT_EQ(a.firstLongitude, b.firstLongitude) << k;
            EXPECT_EQ(a.firstLatitude, b.firstLatitude) << k;
            EXPECT_EQ(a.cellsPerDegree, b.cellsPerDegree) << k;
            EXPECT_EQ(a.registration, b.registration) << k;
            EXPECT_EQ(a.wraps, b.wraps) << k;
        }
        EXPECT_EQ(prepared->noData(), gdal->noData());
        for (const Window& w : c.windows)
            EXPECT_EQ(prepared->readBlock(w.level, w.row, w.rows, w.column, w.columns),
                      gdal->readBlock(w.level, w.row, w.rows, w.column, w.columns))
                << w.level << ": " << w.row << "+" << w.rows << ", " << w.column << "+" << w.columns;
    }

    Fixture untiled;
    // The rest start as copies of the regional grid, which the prepared reader takes, and change
    // its type, unit, scale or coordinate system, so a refusal can be laid to that change.
    Fixture floating = regional;
    floating.type = GDT_Float32;
    Fixture feet = regional;
    feet.unit = "ft";
    Fixture scaled = regional;
    scaled.scale = 0.5;
    Fixture projected = regional;
    projected.epsg = 3857;
    projected.geoTransform = {0, 1000, 0, 0, 0, -1000};
    for (const auto& [name, fixture] : {std::pair{"untiled.tif", untiled}, std::pair{"float.tif", floating},
                                        std::pair{"feet.tif", feet}, std::pair{"scaled.tif", scaled},
                                        std::pair{"projected.tif", projected}})
        EXPECT_FALSE(openPreparedGrid(makeGrid(folder / name, fixture))) << name;
    // A missing file gives an empty result here, where openRasterGrid throws.
    EXPECT_FALSE(openPreparedGrid(folder / "missing.tif"));
}

}  // namespace
}  // namespace quorvel
