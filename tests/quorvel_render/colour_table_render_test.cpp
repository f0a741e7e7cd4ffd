#include "colour_table_file.h"
#include "elevation_file.h"
#include "elevation_range.h"
#include "gdaldem_colours.h"
#include "grid_overlay.h"
#include "map_request.h"
#include "map_sampling.h"
#include "render_map.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

namespace quorvel::test {
namespace {

QString pathArgument(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The table file of a case and its text: a file as it stands (GMT's own, the
// benchmark's), or the text written into the folder under the name.
std::pair<std::filesystem::path, std::string> tableIn(const TempFolder& folder, const char* name,
                                                      const std::string& text) {
    if (!text.empty()) {
        writeText(folder / name, text);
        return {folder / name, text};
    }
    std::ifstream in(name, std::ios::binary);
    return {name, std::string(std::istreambuf_iterator<char>(in), {})};
}

// Hard breaks, B and F, and every form of colour, in metres: the grid's heights fall
// below, within and above it.
const std::string HandCpt = "# COLOR_MODEL = RGB\n"
                            "-6000 0/0/80 -2000 #3050c0\n"
                            "-2000 steelblue 0 0-0.5-1\n"
                            "0 40 120 40 1500 200 200 120\n"
                            "1500 tan 4000 gray80\n"
                            "B black\nF white\nN red\n";
// Heights and P% entries out of order, names, alpha, commas and tabs.
const std::string GdaldemText = "# bathymetry and relief\n"
                                "0 0 110 40\n"
                                "-9000,0,0,60\n"
                                "50% yellow\n"
                                "-200\t20 60 200 255\n"
                                "100% white\n"
                                "nv 0 0 0 0\n"
                                "3000 150:90:40\n";

// The table's colour of every height, made without the program's drawing: a GMT table
// by its rule, gdaldem text by GDAL, both tested against their tools elsewhere.
HeightColours expectedColours(const std::string& name, const std::string& text, HeightRange grid) {
    ColourTableFile table = ColourTableFile::parse(name, text);
    if (table.format() == ColourFileFormat::GmtCpt) return table.gmtColours(grid);
    return HeightColours(gdaldemHeightColours(table.text(), grid.lowest, grid.highest));
}

// The map of those colours, sample by sample: each pixel the colour of the cell the
// pass samples for it; the pixels it does not draw keep the back colour.
ImageSurface expectedMap(const MapRequest& request, const HeightColours& colours, const std::vector<std::int16_t>& grids) {
    MapSettings settings = settingsFor(request);
    ImageSurface surface(settings.MapWidth, settings.MapWidth / 2);
    const MapSampling sampling = samplingFor(settings);
    for (std::size_t y = 0; y < sampling.rows.size(); ++y)
        for (std::size_t x = 0; x < sampling.cells.size(); ++x)
            surface.PlotPoint(static_cast<float>(x), static_cast<float>(y),
                              colours[static_cast<std::int16_t>(scrambledHeight(sampling.rows[y].record, sampling.cells[x]))]);
    for (std::int16_t grid : grids) layGrid(settings, surface, grid);
    return surface;
}

struct TableCase {
    const char* name;
    bool datFile;
    const char* tableName;
    std::string tableText;  // empty: tableName is a file as it stands
    QStringList options;
    std::int16_t sizeEntry, meridianMode;
    std::vector<std::int16_t> grids;
    const char* output = "map.png";
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class RenderColourTable : public ::testing::TestWithParam<TableCase> {};

// The command's picture is each sample coloured by the table, for both formats and
// layouts, tables in metres and stretched over the whole file's extremes, with grids,
// into a PNG and, GDAL making both the colours and the place, a GeoTIFF.
TEST_P(RenderColourTable, ColoursEverySampleByTheTable) {
    const TableCase& c = GetParam();
    const auto& input = c.datFile ? fullDatFile() : fullWideFile();
    TempFolder folder;
    const auto [table, text] = tableIn(folder, c.tableName, c.tableText);
    const auto output = folder / c.output;

    ProcessResult run = runRenderCommand(QStringList(c.options) << "--colours" << pathArgument(table) << "--output"
                                                                << pathArgument(output) << pathArgument(input),
                                         folder.path());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    MapRequest request{input, c.sizeEntry, c.meridianMode, StartColourScheme};
    const HeightRange grid = elevationHeightRange(input, settingsFor(request).FileLayout);
    EXPECT_TRUE(sameAsImageFile(expectedMap(request, expectedColours(table.string(), text, grid), c.grids), output));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RenderColourTable,
    ::testing::Values(
        TableCase{"HandWrittenCptInMetres", false, "hand.cpt", HandCpt, {"--size", "640x320"}, 0, 0, {}},
        TableCase{"GmtReliefStretchedOnTheDatLayoutWithAGrid", true, "/usr/share/gmt/cpt/gmt/relief.cpt", "",
                  {"--size", "800x400", "--centre", "0", "--grid", "30"}, 1, 1, {1}},
        TableCase{"GdaldemTextWithPercentagesLargest", false, "colours.txt", GdaldemText,
                  {"--size", "4320x2160"}, 5, 0, {}},
        TableCase{"GdaldemTextOnTheDatLayout", true, "colours.txt", GdaldemText, {"--size", "1024x512"}, 2, 0, {}},
        TableCase{"GdaldemTextInMetresIntoAGeoTiff", false, QUORVEL_BENCH_TABLE, "", {"--size", "640x320"}, 0, 0, {},
                  "map.tif"}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that is no file but one of GMT's master tables takes GMT's table, stretched
// over the file's extremes as GMT stretches a table named as its own; a file of that
// name is read as a file.
TEST(RenderColourTable, GmtNamesTakeGmtsOwnTables) {
    if (!std::filesystem::is_directory(GmtMasterFolder)) GTEST_SKIP() << GmtMasterFolder << " is missing (gmt-common)";
    const MapRequest request{fullWideFile(), 0, 0, StartColourScheme};
    const HeightRange grid = elevationHeightRange(request.elevationFile, settingsFor(request).FileLayout);
    for (const char* name : {"geo", "SCM/batlow"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        ProcessResult run = runRenderCommand(
            {"--size", "640x320", "--colours", name, "--output", "map.png", pathArgument(fullWideFile())}, folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const HeightColours colours = ColourTableFile::readGmtMaster(*gmtMasterTable(name)).gmtColours(grid);
        EXPECT_TRUE(sameAsImageFile(expectedMap(request, colours, {}), folder / "map.png"));
    }
    TempFolder folder;
    writeText(folder / "geo", HandCpt);
    ProcessResult run = runRenderCommand(
        {"--size", "640x320", "--colours", "geo", "--output", "map.png", pathArgument(fullWideFile())}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(sameAsImageFile(expectedMap(request, expectedColours("geo", HandCpt, grid), {}), folder / "map.png"));
}

struct PassCase {
    const char* name;
    const char* tableName;
    std::string tableText;  // empty: tableName is a file of GMT's own
    QStringList options;
    MapRequest request;  // its file is set by the test
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class RenderColourTableThroughThePass : public ::testing::TestWithParam<PassCase> {};

// Shaded and projected maps colour by the table in the pass itself, as the window's
// pass does given the file's colours: shading mixes colours, and the pixels outside the
// world are no samples, so neither can be coloured after the drawing.
TEST_P(RenderColourTableThroughThePass, DrawsAsTheWindowsPassWithTheTable) {
    const PassCase& c = GetParam();
    TempFolder folder;
    const auto [table, text] = tableIn(folder, c.tableName, c.tableText);
    const auto output = folder / "map.png";

    ProcessResult run = runRenderCommand(QStringList(c.options) << "--colours" << pathArgument(table) << "--output"
                                                                << pathArgument(output) << pathArgument(fullWideFile()),
                                         folder.path());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    MapRequest request = c.request;
    request.elevationFile = fullWideFile();
    MapSettings settings = settingsFor(request);
    const HeightRange grid = elevationHeightRange(request.elevationFile, settings.FileLayout);
    settings.TableColours = std::make_shared<const HeightColours>(expectedColours(table.string(), text, grid));
    ImageSurface expected(settings.MapWidth, settings.MapWidth / 2);
    MapRenderer(settings, expected).RenderMap();
    ASSERT_TRUE(expected.errors().empty()) << expected.errors().front();
    EXPECT_TRUE(sameAsImageFile(expected, output));
}

MapRequest passRequest(WorldProjection projection, bool shaded) {
    MapRequest request{{}, 1, StartMeridianMode, StartColourScheme, shaded};
    request.projection = projection;
    return request;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RenderColourTableThroughThePass,
    ::testing::Values(
        PassCase{"ShadedGdaldemText", "colours.txt", GdaldemText, {"--size", "800x400", "--shade"},
                 passRequest(WorldProjection::PlateCarree, true)},
        PassCase{"RobinsonGdaldemText", "colours.txt", GdaldemText, {"--size", "800x400", "--projection", "robinson"},
                 passRequest(WorldProjection::Robinson, false)},
        PassCase{"ShadedRobinsonGmtEtopo1", "/usr/share/gmt/cpt/gmt/etopo1.cpt", "",
                 {"--size", "800x400", "--projection", "robinson", "--shade"},
                 passRequest(WorldProjection::Robinson, true)}),
    [](const auto& info) { return std::string(info.param.name); });

const std::vector<std::uint8_t> OldPicture{'o', 'l', 'd', ' ', 'm', 'a', 'p'};

struct BadTableCase {
    const char* name;
    std::function<void(const TempFolder&)> prepare;  // makes "table.cpt" or what stands for it
    std::string message;                             // after "quorvel-render: "
};

void PrintTo(const BadTableCase& c, std::ostream* os) { *os << c.name; }

class RenderBadColourTable : public ::testing::TestWithParam<BadTableCase> {};

// A table that cannot be used exits 1 naming the file and the line; nothing is
// written, an existing picture is kept byte for byte.
TEST_P(RenderBadColourTable, ExitsOneNamingTheFileAndLine) {
    const BadTableCase& c = GetParam();
    TempFolder folder;
    c.prepare(folder);
    writeBytes(folder / "map.bmp", OldPicture);
    const auto before = namesIn(folder.path());

    ProcessResult run = runRenderCommand({"--colours", "table.cpt", "--output", "map.bmp", pathArgument(fullWideFile())},
                                         folder.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quorvel-render: " + c.message + "\n");
    EXPECT_EQ(namesIn(folder.path()), before);
    EXPECT_EQ(readBytes(folder / "map.bmp"), OldPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Bad, RenderBadColourTable,
    ::testing::Values(
        BadTableCase{"ColourOutOfRange",
                     [](const TempFolder& f) { writeText(f / "table.cpt", "# c\n0 0/0/0 100 0/300/0\n"); },
                     "table.cpt: line 2: colour value 300 is outside 0-255"},
        BadTableCase{"Overlapping",
                     [](const TempFolder& f) { writeText(f / "table.cpt", "0 red 100 blue\n50 red 200 blue\n"); },
                     "table.cpt: line 2: the slice overlaps the one before it, which ends at 100"},
        BadTableCase{"CommentsOnly", [](const TempFolder& f) { writeText(f / "table.cpt", "# nothing\n\n"); },
                     "table.cpt: it holds no colour slices"},
        BadTableCase{"Missing", [](const TempFolder&) {}, "table.cpt: cannot open it: No such file or directory"},
        BadTableCase{"AFolder", [](const TempFolder& f) { std::filesystem::create_directory(f / "table.cpt"); },
                     "table.cpt: cannot open it: it is a folder, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// gdaldem text is refused the same way, before GDAL sees it; and a table that needs the
// grid's extremes names the elevation file that cannot be read for them.
TEST(RenderColourTable, BadGdaldemTextAndAnUnreadableGridAreNamed) {
    TempFolder folder;
    writeText(folder / "colours.txt", "0 0 0 0\n100 lavender\n");
    writeText(folder / "stretched.cpt", "0 black 1 white\n");
    ProcessResult bad = runRenderCommand({"--colours", "colours.txt", "--output", "map.bmp", pathArgument(fullWideFile())},
                                         folder.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "quorvel-render: colours.txt: line 2: unknown colour name 'lavender'\n");

    ProcessResult gone = runRenderCommand({"--colours", "stretched.cpt", "--output", "map.bmp", "etopo5.raw"},
                                          folder.path());
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err, "quorvel-render: etopo5.raw: File not found\n");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"colours.txt", "stretched.cpt"}));
}

}  // namespace
}  // namespace quorvel::test
