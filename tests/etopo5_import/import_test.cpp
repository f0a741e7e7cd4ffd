#include "etopo5_import.h"

#include "elevation_file.h"
#include "folder_listing.h"
#include "grid_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;
using CellHeight = std::function<double(int latitudeCell, int longitudeCell)>;

// The real grid stores its 5-minute longitude step rounded, 0 up to 359.92.
constexpr double RealLongitudeStep = 359.92 / 4319;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the output as the drawing pass does and compares every value with the height
// of the cell it must hold: record n is 5 minutes * (n - 1) south of 90N; dat values run
// from 0E, wide values from 180W.
void expectElevationFile(const fs::path& file, std::int16_t layout, const CellHeight& height) {
    ASSERT_EQ(fs::file_size(file), recordLengthFor(layout) * ElevationRows);
    RecordFile records;
    records.open(file, recordLengthFor(layout));
    RowBuffers row;
    const int values = layout == DatRowLayout ? DatRecordValues : WideRecordValues;
    long wrong = 0;
    std::string firstWrong;
    for (int n = 1; n <= ElevationRows; ++n) {
        readRow(records, layout, n, row);
        const int latitudeCell = 1080 - (n - 1);
        for (int i = 0; i < values; ++i) {
            const int longitudeCell = layout == DatRowLayout ? i : (i + 2160) % 4320;
            const double expected = height(latitudeCell, longitudeCell);
            const std::int16_t got = heightAt(row, layout, i);
            if (got != expected && wrong++ == 0)
                firstWrong = "record " + std::to_string(n) + " value " + std::to_string(i) +
                             ": " + std::to_string(got) + " instead of " + std::to_string(expected);
        }
    }
    EXPECT_EQ(wrong, 0) << firstWrong;
}

// The 16-bit limits, one of them on 180E, which the wide layout holds twice.
double extremeCells(int latitudeCell, int longitudeCell) {
    if (latitudeCell == 0 && longitudeCell == 0) return std::numeric_limits<std::int16_t>::min();
    if (latitudeCell == 1080 && longitudeCell == 2160) return std::numeric_limits<std::int16_t>::max();
    return cellPattern(latitudeCell, longitudeCell);
}

struct AcceptedCase {
    const char* label;
    GridSpec shape;
    const char* output;
    std::int16_t layout;
    std::string variable;
    CellHeight height = cellPattern;
};

GridSpec realFileShape() {
    return {.type = NC_FLOAT,
            .longitudeStep = RealLongitudeStep,
            .attributes = {{"_FillValue", -1e34}, {"missing_value", -1e34}}};
}

const AcceptedCase acceptedCases[] = {
    {"RealShapeWide", realFileShape(), "etopo5.raw", WideRowLayout, ""},
    {"RealShapeDat", realFileShape(), "ETOPO5.DAT", DatRowLayout, ""},
    {"NorthFirst2160RowsFromDateLine",
     {.rows = 2160, .firstLatitude = 90, .latitudeStep = -1.0 / 12, .firstLongitude = -180},
     "etopo5.dat.old", DatRowLayout, ""},
    {"TransposedEastToWest",
     {.type = NC_DOUBLE, .firstLongitude = 4319.0 / 12, .longitudeStep = -1.0 / 12,
      .latitudeFirst = false},
     "etopo5.bin", WideRowLayout, ""},
    {"IntLimitsFrom180E",
     {.type = NC_INT, .firstLongitude = 180,
      .stored = [](double lat, double lon) {
          return extremeCells(latitudeCellOf(lat), longitudeCellOf(lon));
      }},
     "etopo5.raw", WideRowLayout, "", extremeCells},
    {"PackedAxesKnownByName",
     {.latitudeName = "latitude", .longitudeName = "longitude", .latitudeUnits = "degrees",
      .longitudeUnits = "degrees", .attributes = {{"scale_factor", 2}, {"add_offset", -1000}}},
     "etopo5.dat", DatRowLayout, "",
     [](int lat, int lon) { return cellPattern(lat, lon) * 2 - 1000; }},
    {"NamedAmongSeveral", {.otherGrids = {"error_estimate"}}, "etopo5.raw", WideRowLayout,
     GridVariable},
};

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.label; }

class ImportAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(ImportAccepts, WritesEveryCellWhereItsLayoutWantsIt) {
    const AcceptedCase& c = GetParam();
    TempFolder folder;
    writeGrid(folder / "grid.nc", c.shape);
    const auto output = folder / c.output;
    writeBytes(output, {1, 2, 3});
    fs::permissions(output, fs::perms(0640));

    importElevation(folder / "grid.nc", output, c.variable);

    expectElevationFile(output, c.layout, c.height);
    EXPECT_EQ(fs::status(output).permissions(), fs::perms(0640)) << "the replaced file's mode";
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{c.output, "grid.nc"}));
}

INSTANTIATE_TEST_SUITE_P(Grids, ImportAccepts, ::testing::ValuesIn(acceptedCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct RefusedCase {
    const char* label;
    std::function<void(const fs::path&)> writeInput;
    std::string variable;
    const char* problem;  // what the message must say
};

std::function<void(const fs::path&)> grid(GridSpec shape) {
    return [shape](const fs::path& file) { writeGrid(file, shape); };
}

// A valid grid but for one value, at 10N 20E unless the 90S row is asked for.
GridSpec withValue(nc_type type, double value, double atLatitude = 10) {
    return {.type = type, .stored = [=](double lat, double lon) {
                return latitudeCellOf(lat) == latitudeCellOf(atLatitude) &&
                               longitudeCellOf(lon) == 240
                           ? value
                           : patternAt(lat, lon);
            }};
}

const RefusedCase refusedCases[] = {
    {"NotNetcdf", [](const fs::path& file) { writeBytes(file, {'E', 'T', 'O', 'P', 'O', '5', '\n'}); },
     "", "not a netCDF file"},
    {"Missing", [](const fs::path&) {}, "", "cannot open it: No such file or directory"},
    {"TinyGrid", grid({.rows = 5, .columns = 10}), "", "it has 10 longitudes, not the 4320"},
    {"OnlyCoordinates", grid({.gridVariable = false}), "", "no 2-D variable on latitude and longitude"},
    {"NoCoordinateVariables", grid({.coordinateVariables = false}), "",
     "no 2-D variable on latitude and longitude"},
    {"NoCoordinateForNamed", grid({.coordinateVariables = false}), GridVariable,
     "dimension 'lat' of variable 'elevation' has no coordinate variable"},
    {"NamedMissing", grid({}), "height", "there is no variable 'height'"},
    {"NamedCoordinate", grid({}), "lat", "variable 'lat' has 1 dimension, not the 2"},
    {"SeveralUnnamed", grid({.otherGrids = {"error_estimate"}}), "",
     "several 2-D variables on latitude and longitude (elevation, error_estimate)"},
    {"TenthDegreeColumns", grid({.longitudeStep = 0.1}), "", "breaks the 5-minute steps"},
    {"CellCentredColumns", grid({.firstLongitude = 1.0 / 24}), "",
     "first longitude 0.04166666667 is not on a whole 5-minute step"},
    {"NoNorthPoleRow", grid({.rows = 2160}), "", "2160 rows must reach from 90 to -89.91666667"},
    {"HalfMetre", grid(withValue(NC_FLOAT, 0.5)), "",
     "value 0.5 at latitude 10, longitude 20 is not a whole number"},
    {"NotANumberInSouthPoleRow", grid(withValue(NC_DOUBLE, std::nan(""), -90)), "",
     "at latitude -90, longitude 20 is not a whole number"},
    {"AboveSixteenBits", grid(withValue(NC_INT, 32768)), "", "outside the 16-bit range"},
    {"BelowSixteenBits", grid(withValue(NC_INT, -32769)), "", "outside the 16-bit range"},
    {"FillValue",
     grid([] {
         auto shape = withValue(NC_FLOAT, -1e34);
         shape.attributes = {{"_FillValue", -1e34}};
         return shape;
     }()),
     "", "holds a fill value at latitude 10, longitude 20"},
    {"DefaultShortFill", grid(withValue(NC_SHORT, NC_FILL_SHORT)), "", "holds a fill value"},
    // Found by fuzzing: the netCDF library crashes on this header rather than refusing it.
    {"AbsurdDimensionCount",
     [](const fs::path& file) {
         fs::copy_file(fs::path(QUORVEL_FUZZ_CORPUS) / "netcdf_grid" / "regression_dimension_count", file);
     },
     "", "not a readable netCDF file: it declares more dimensions than the file holds"},
    {"HeaderCutShort",
     [](const fs::path& file) {
         writeGrid(file, {.rows = 5, .columns = 10});
         fs::resize_file(file, 40);
     },
     "", "not a readable netCDF file: "},
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class ImportRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ImportRefuses, NamesFileAndProblemAndKeepsTheOldOutput) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const auto input = folder / "grid.nc";
    const auto output = folder / "etopo5.raw";
    c.writeInput(input);
    const std::vector<std::uint8_t> previous = {'o', 'l', 'd'};
    writeBytes(output, previous);

    try {
        importElevation(input, output, c.variable);
        ADD_FAILURE() << "the input was accepted";
    } catch (const ImportError& refusal) {
        EXPECT_EQ(refusal.file(), input);
        EXPECT_NE(refusal.problem().find(c.problem), std::string::npos) << refusal.problem();
    }
    EXPECT_EQ(readBytes(output), previous);
    auto names = namesIn(folder.path());
    std::erase(names, "grid.nc");
    EXPECT_EQ(names, std::vector<std::string>{"etopo5.raw"}) << "nothing else left beside it";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ImportRefuses, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImportOutput, RefusedWhenItCannotBeMadeAndLeavesNothing) {
    TempFolder folder;
    const auto input = folder / "grid.nc";
    writeGrid(input, {});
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
            importElevation(input, c.output);
            ADD_FAILURE() << "the output was written";
        } catch (const ImportError& refusal) {
            EXPECT_EQ(refusal.file(), c.output);
            EXPECT_NE(refusal.problem().find(c.problem), std::string::npos) << refusal.problem();
        }
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"etopo5.raw", "grid.nc"}));
        EXPECT_EQ(namesIn(folder / "etopo5.raw"), std::vector<std::string>{"kept"});
    }
}

}  // namespace
}  // namespace quorvel::test
