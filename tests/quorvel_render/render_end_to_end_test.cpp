/*
 * Runs the render command as a separate process and checks its exit code, its two output streams
 * and what it leaves on disk. Two tables of cases drive two test bodies. A success case pairs
 * command-line options with the settings they should turn into; the body draws those settings in
 * memory through referenceMap and compares the result with the written image. A failure case
 * prepares a folder, runs the command there without and then with an earlier map.bmp, and compares
 * the folder's file names before and after.
 */
#include "elevation_file.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

// These bytes do not read as an image, so a command that leaves them in place fails the picture
// comparison.
const std::vector<std::uint8_t> OldPicture{'o', 'l', 'd', ' ', 'm', 'a', 'p'};

QStringList arguments(std::initializer_list<const char*> options) {
    QStringList list;
    for (const char* option : options) list << QString::fromUtf8(option);
    return list;
}

QString pathArgument(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The options are what the command is given; the fields from mapWidth to grids are the same
// request as the core takes it, so a wrong translation shows as a wrong picture. For example,
// --centre 0 is expected as meridianMode 1, and --centre 180 or no such option as 0.
struct MapCase {
    // Becomes part of the test's name, so it must be unique in its table and hold letters, digits
    // or underscores.
    const char* name;
    bool datFile;
    QStringList options;
    std::int16_t mapWidth, meridianMode, colourScheme;
    // These are not the degrees of the command line: --grid 30 --grid 10 becomes {1, 0}, in that
    // order.
    std::vector<std::int16_t> grids;
    const char* output;
    bool shadedRelief = false;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class RenderEndToEnd : public ::testing::TestWithParam<MapCase> {};

// The command's picture is the core's picture, pixel for pixel, for each layout, size,
// centre, scheme, grid order and output type; and it replaces what the file held.
TEST_P(RenderEndToEnd, WritesThePictureOfTheInMemorySurface) {
    const MapCase& c = GetParam();
    const auto& input = c.datFile ? fullDatFile() : fullWideFile();
    TempFolder folder;
    const auto output = folder / c.output;
    writeBytes(output, OldPicture);

    // The options are copied first because << appends to the list it is given and the parameter is
    // const.
    ProcessResult run = runRenderCommand(
        QStringList(c.options) << "--output" << pathArgument(output) << pathArgument(input),
        folder.path());

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "progress or messages on a stderr that is not a terminal";
    EXPECT_EQ(run.out, "");
    const ImageSurface expected =
        referenceMap({input, sizeEntryOfWidth(c.mapWidth), c.meridianMode, c.colourScheme, c.shadedRelief}, c.grids);
    EXPECT_TRUE(sameAsImageFile(expected, output));
    // A temporary file left beside the output would show here as a second name.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{c.output});
}

INSTANTIATE_TEST_SUITE_P(
    Maps, RenderEndToEnd,
    ::testing::Values(
        MapCase{"Defaults", false, {}, 1024, 0, 0, {}, "map.bmp"},
        MapCase{"LargestAtZeroMeridianBanded", false,
                arguments({"--size", "4320x2160", "--centre", "0", "--scheme", "7"}), 4320, 1, 7,
                {}, "map.bmp"},
        MapCase{"SmallWithGridsInOrderAsPng", false,
                arguments({"--size", "640x320", "--scheme", "5", "--grid", "30", "--grid", "10"}),
                640, 0, 5, {1, 0}, "map.PNG"},
        MapCase{"UpperCaseDatNameTakesTheDatLayout", true,
                arguments({"--size", "800x400", "--centre", "0", "--scheme", "8", "--grid", "10"}),
                800, 1, 8, {0}, "Map.Bmp"},
        MapCase{"ExplicitHalfTurnWithEqualsSigns", false,
                arguments({"--size=1600x800", "--centre=180", "--scheme=2"}), 1600, 0, 2, {},
                "map.png"},
        MapCase{"ShadedSolidColours", false, arguments({"--size", "640x320", "--shade"}), 640, 0, 0, {}, "map.png",
                true},
        MapCase{"ShadedDatWithGridOverTheShade", true,
                arguments({"--grid", "10", "--shade", "--size", "1200x600", "--centre", "0", "--scheme", "8"}), 1200,
                1, 8, {0}, "map.bmp", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    // Prepares the folder; gives the arguments and the file the message must name.
    std::function<QStringList(const TempFolder&)> prepare;
    // This and reason are looked for in stderr as plain substrings, so the message may hold more
    // text around them.
    std::string named;
    std::string reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RenderFailure : public ::testing::TestWithParam<FailureCase> {};

// A failed drawing or writing exits 1 with the reason and the file, and leaves no
// output: neither a new file, nor a changed one, nor a temporary one beside it.
TEST_P(RenderFailure, ExitsOneAndLeavesTheOutputAlone) {
    const FailureCase& c = GetParam();
    for (bool outputExists : {false, true}) {
        SCOPED_TRACE(outputExists ? "over an existing output" : "no output before");
        TempFolder folder;
        // prepare may write the input, so the names are listed after it and after the old output;
        // otherwise those files would count as left by the command.
        const QStringList args = c.prepare(folder);
        if (outputExists) writeBytes(folder / "map.bmp", OldPicture);
        const auto before = namesIn(folder.path());

        ProcessResult run = runRenderCommand(args, folder.path());

        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // The command line is well formed in these cases, so the usage text would be the wrong
        // answer.
        EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << run.err;
        EXPECT_EQ(namesIn(folder.path()), before);
        if (outputExists) {
            EXPECT_EQ(readBytes(folder / "map.bmp"), OldPicture);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RenderFailure,
    ::testing::Values(
        FailureCase{"TruncatedFile",
                    [](const TempFolder& folder) {
                        // 100 records of 8642 bytes make the 864200 bytes in the message; the full
                        // 2160 records would make 18666720.
                        writeElevationFile(folder / "etopo5.raw", false, 100, scrambledHeight);
                        return arguments({"--output", "map.bmp", "etopo5.raw"});
                    },
                    "etopo5.raw",
                    "etopo5.raw is 864200 bytes long, not the 18666720 bytes of an ETOPO5 file in the wide layout "
                    "(2160 records of 8642 bytes, for a name without \".dat\"). etopo5-import converts other "
                    "grids into one."},
        FailureCase{"MissingFile",
                    [](const TempFolder&) {
                        return arguments({"--output", "map.bmp", "etopo5.raw"});
                    },
                    "etopo5.raw", "File not found"},
        FailureCase{"HeightOverflowingTheScheme",
                    [](const TempFolder& folder) {
                        // The file has its full number of records, so its length is not what
                        // fails; the 30000s in record 1 are.
                        writeElevationFile(folder / "etopo5.raw", false, ElevationRows,
                                           [](int record, int) { return record == 1 ? 30000 : 0; });
                        return arguments({"--scheme", "8", "--output", "map.bmp", "etopo5.raw"});
                    },
                    "etopo5.raw", "Overflow"},
        FailureCase{"OutputFolderMissing",
                    [](const TempFolder&) {
                        // The input is the complete shared file, so the missing folder is what
                        // fails. In the second round the old map.bmp lies in the working folder,
                        // not at the output path, and still has to stay unchanged.
                        return QStringList{"--size", "640x320", "--output", "missing/map.bmp",
                                           pathArgument(fullWideFile())};
                    },
                    "missing/map.bmp", "cannot create a temporary file beside it"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::test
