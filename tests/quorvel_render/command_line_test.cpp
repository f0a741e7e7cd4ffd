/*
 * Checks how the arguments of quorvel-render become options, and what the command prints, writes
 * and returns for them. Accepted values go straight through parseCommandLine, where the parsed
 * fields can be compared one by one, and some go on through settingsFor to the map they select.
 * Exit codes, messages and written files need the built command, which is run in a temporary
 * folder by runRenderCommand, or by a shell where a test must set the locale or redirect a stream
 * itself. The tests share no state, as those that touch the disk make their own folder.
 */
#include "comma_locale.h"
#include "render_command_line.h"
#include "render_test_support.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace quorvel::test {
namespace {

// parseCommandLine takes the whole argument list, program name first, as Qt hands it over, so the
// name has to go in front or the first real option would stand in its place. runRenderCommand is
// given the bare arguments instead. The list comes by value, so the caller's own stays as it was.
QStringList withProgram(QStringList arguments) {
    arguments.prepend(QStringLiteral("quorvel-render"));
    return arguments;
}

// What each accepted value turns into, checked on the parsed options since a wrong
// mapping would still draw a plausible map.
TEST(RenderCommandLine, TakesEveryListedValue) {
    struct Accepted {
        QStringList options;
        // mapWidth is the width in pixels, not the entry the parser stores; the loop looks the
        // entry up in MapSizes to compare them. So reordering that table breaks nothing here as
        // long as the entries still lead to the same widths.
        std::int16_t mapWidth, meridianMode, colourScheme;
        // Entries, not degrees: 10 becomes 0 and 30 becomes 1. They keep the order given and their
        // repeats, so 30, 10, 30 has to come out as 1, 0, 1.
        std::vector<std::int16_t> grids;
        bool shadedRelief = false;
    };
    // The first row gives no options and so pins the defaults: 1024 wide, meridian entry 0, scheme
    // 0, no grid, no shading. The other rows change only what they name, which also shows that an
    // option leaves its neighbours alone.
    const std::vector<Accepted> cases{
        {{}, 1024, 0, 0, {}},
        {{"--size", "640x320"}, 640, 0, 0, {}},
        {{"--size", "800x400"}, 800, 0, 0, {}},
        {{"--size", "1200x600"}, 1200, 0, 0, {}},
        {{"--size", "1600x800"}, 1600, 0, 0, {}},
        {{"--size", "4320x2160"}, 4320, 0, 0, {}},
        {{"--centre", "180"}, 1024, 0, 0, {}},
        {{"--centre", "0"}, 1024, 1, 0, {}},
        {{"--scheme", "1"}, 1024, 0, 1, {}},
        {{"--scheme", "2"}, 1024, 0, 2, {}},
        {{"--scheme", "4"}, 1024, 0, 4, {}},
        {{"--scheme", "5"}, 1024, 0, 5, {}},
        {{"--scheme", "7"}, 1024, 0, 7, {}},
        {{"--scheme", "8"}, 1024, 0, 8, {}},
        {{"--grid", "30", "--grid", "10", "--grid", "30"}, 1024, 0, 0, {1, 0, 1}},
        {{"--shade"}, 1024, 0, 0, {}, true},
        {{"--scheme", "8", "--shade", "--grid", "10"}, 1024, 0, 8, {0}, true},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // The mixed case of a.PnG is deliberate: the type has to be found whatever the case of the
        // ending, while the output name must come back exactly as typed.
        const CommandLine parsed = parseCommandLine(
            withProgram(QStringList(c.options) << "--output" << "a.PnG" << "dir/etopo5.dat"));
        // An assertion that ends the test, because the options mean nothing unless the action is
        // Render; the parser's message says why it was refused.
        ASSERT_EQ(parsed.action, CommandLine::Action::Render) << parsed.message;
        // at() throws for an entry outside the table, and a negative entry turns into a huge index
        // through the cast, so a wrong entry fails the test instead of reading past the end.
        EXPECT_EQ(MapSizes.at(static_cast<std::size_t>(parsed.options.map.sizeEntry)).width, c.mapWidth);
        EXPECT_EQ(parsed.options.map.meridianMode, c.meridianMode);
        EXPECT_EQ(parsed.options.map.colourScheme, c.colourScheme);
        EXPECT_EQ(parsed.options.grids, c.grids);
        EXPECT_EQ(parsed.options.map.shadedRelief, c.shadedRelief);
        EXPECT_EQ(parsed.options.outputType, ImageFileType::Png);
        EXPECT_EQ(parsed.options.output, "a.PnG");
        EXPECT_EQ(parsed.options.map.elevationFile, "dir/etopo5.dat");
        EXPECT_FALSE(parsed.options.worldFile);
    }
    // The ending alone picks the type, .tif and .TIFF alike, and --world-file counts whether it
    // stands before or after --output.
    const struct {
        QStringList options;
        ImageFileType type;
        bool worldFile;
    } outputs[] = {{{"--output", "m.tif"}, ImageFileType::GeoTiff, false},
                   {{"--output", "m.TIFF"}, ImageFileType::GeoTiff, false},
                   {{"--world-file", "--output", "m.bmp"}, ImageFileType::Bmp, true},
                   {{"--output", "m.png", "--world-file"}, ImageFileType::Png, true}};
    for (const auto& c : outputs) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CommandLine parsed = parseCommandLine(withProgram(QStringList(c.options) << "etopo5.raw"));
        ASSERT_EQ(parsed.action, CommandLine::Action::Render) << parsed.message;
        EXPECT_EQ(parsed.options.outputType, c.type);
        EXPECT_EQ(parsed.options.worldFile, c.worldFile);
    }
}

// Any longitude from -180 to 180 as the centre, and each projection by its name; the
// centre meridians' own names are their entries, whatever the projection.
TEST(RenderCommandLine, TakesAnyCentreAndEveryProjection) {
    const struct {
        QStringList options;
        WorldProjection projection;
        std::int16_t meridianMode;
        // Empty when the centre is left out or is exactly the name 0 or 180, for then meridianMode
        // alone carries it. Any other spelling is kept as a number with meridianMode at 0: "-0"
        // gives 0.0 and "+180.0" gives 180.0.
        std::optional<double> centre;
    } cases[] = {
        {{}, WorldProjection::PlateCarree, 0, std::nullopt},
        {{"--projection", "robinson"}, WorldProjection::Robinson, 0, std::nullopt},
        {{"--projection", "mollweide", "--centre", "0"}, WorldProjection::Mollweide, 1, std::nullopt},
        {{"--projection", "equal-earth", "--centre", "-75"}, WorldProjection::EqualEarth, 0, -75.0},
        {{"--projection", "plate-carree", "--centre", "10.5"}, WorldProjection::PlateCarree, 0, 10.5},
        {{"--centre", "-180"}, WorldProjection::PlateCarree, 0, -180.0},
        {{"--centre", "+180.0"}, WorldProjection::PlateCarree, 0, 180.0},
        {{"--centre", ".25"}, WorldProjection::PlateCarree, 0, 0.25},
        {{"--centre", "-0"}, WorldProjection::PlateCarree, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const CommandLine parsed =
            parseCommandLine(withProgram(QStringList(c.options) << "--output" << "a.bmp" << "etopo5.raw"));
        ASSERT_EQ(parsed.action, CommandLine::Action::Render) << parsed.message;
        EXPECT_EQ(parsed.options.map.projection, c.projection);
        EXPECT_EQ(parsed.options.map.meridianMode, c.meridianMode);
        // Exact comparison is sound here because 10.5, 0.25, -75 and the other centres have exact
        // binary values. Negative zero equals 0.0, so the sign of "-0" is not checked.
        EXPECT_EQ(parsed.options.map.centreLongitude, c.centre);
    }
    // A centre given as a number that is a centre meridian's draws that entry's map.
    for (const char* text : {"180.0", "-0", "0.000"}) {
        const CommandLine parsed = parseCommandLine(withProgram({"--centre", text, "--output", "a.bmp", "etopo5.raw"}));
        // The step from number to entry happens in settingsFor, not in the parser: "-0" leaves the
        // parser with meridianMode 0 and a centre of 0.0, and only the settings made from it say
        // mode 1.
        const MapSettings settings = settingsFor(parsed.options.map);
        EXPECT_FALSE(isProjectedMap(settings)) << text;
        // Only "180.0" starts with a 1, so it expects entry 0, the meridian at 180; the two
        // spellings of zero expect entry 1.
        EXPECT_EQ(settings.MeridianMode, text[0] == '1' ? 0 : 1) << text;
    }
}

// Qt takes the user's locale at start-up. Under one that writes a decimal comma, every
// number still reaches PROJ, GDAL and the files with a point: the same files as under C.
TEST(RenderCommandLine, ADecimalCommaLocaleWritesTheSameFiles) {
    TempFolder folder;
    const auto german = commaLocale(folder.path());
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale could be built with localedef (Debian's locales)";
    writeElevationFile(folder / "etopo5.raw", false, 2160, scrambledHeight);
    // Tables with fractions, read by the program itself and by GDAL.
    std::ofstream(folder / "fractions.cpt") << "-9000.5 0/0/80 -0.25 100/150/255\n-0.25 0-0.5-0.75 4500.75 255/255/255\n";
    // The stream is a temporary, closed at the end of its statement, so the table is complete on
    // disk before a command reads it.
    std::ofstream(folder / "fractions.txt") << "-9000.5 0 0 80\n0.25 0 100 0\n4500.5 255 255 255\n";
    const struct {
        std::string options;
        // The first name is the one given to --output; any others are files the command must write
        // beside it. Where worldFileStart is set, the second must be the world file, since the
        // check below reads files[1].
        std::vector<std::string> files;
        // At 640 pixels a map centred on 0 has pixels of 360 / 640 = 0.5625 degrees. Centred on
        // 10.5 the unit is the metre: the equator of a 6378137 m radius, about 40075016.69 m, over
        // 640 gives 62617.2136. The newline in the expected text makes the whole first line count,
        // so extra digits would fail.
        std::string worldFileStart = "";  // its first line, the pixel's width
    } cases[] = {
        {"--projection robinson --centre 10.5", {"map.png"}},
        {"--centre 10.5 --grid 10", {"map.png"}},
        {"--projection mollweide --centre -20.25 --grid 30", {"map.bmp"}},
        {"--centre 0 --world-file", {"map.png", "map.pgw", "map.prj"}, "0.5625\n"},
        {"--centre 10.5 --world-file", {"map.png", "map.pgw", "map.prj"}, "62617.213571216387\n"},
        {"--projection equal-earth --centre 10.5 --world-file", {"map.bmp", "map.bpw", "map.prj"}},
        {"--projection robinson --centre 10.5", {"map.tif"}},
        {"--colours ../fractions.cpt", {"map.png"}},
        {"--colours ../fractions.txt --centre 10.5", {"map.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options + " into " + c.files.front());
        // Both runs come before any comparison. The environment is text put in front of the
        // command for the shell, hence the space that ends "LC_ALL=C ".
        for (const std::string& environment : {std::string("LC_ALL=C "), german->environment}) {
            const auto place = folder / (environment == german->environment ? "comma" : "point");
            std::filesystem::create_directories(place);
            // Changing into the folder first lets both runs use the very same relative arguments,
            // so only the locale differs between them. The folders serve all the cases, and a
            // later case overwrites the pictures and the err file of an earlier one.
            const std::string command = "cd " + quoted(place.string()) + " && " + environment +
                                        quoted(QUORVEL_RENDER_COMMAND) + " --size 640x320 " + c.options + " --output " +
                                        c.files.front() + " ../etopo5.raw 2>err";
            EXPECT_EQ(std::system(command.c_str()), 0) << environment << ": " << textOf(place / "err");
        }
        for (const std::string& file : c.files)
            EXPECT_TRUE(readBytes(folder / "comma" / file) == readBytes(folder / "point" / file))
                << file << " differs from the one written under C";
        if (!c.worldFileStart.empty()) {
            const std::string worldFile = textOf(folder / "comma" / c.files[1]);
            // rfind from position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(worldFile.rfind(c.worldFileStart, 0), 0u) << worldFile;
        }
    }
}

// Every usage error exits 2 with the usage line, before anything is read or written.
TEST(RenderCommandLine, UsageErrorsExitTwoWithTheUsageLine) {
    // Giving an option twice is an error even with the same value, as with --centre 0 twice; only
    // --grid was seen above to repeat. Values are matched as text, so 07 is no scheme and a
    // trailing space or newline spoils a centre. --colours refuses any --scheme beside it, even 0,
    // which is the default.
    const std::vector<QStringList> cases{
        {},
        {"etopo5.raw"},
        {"--output", "map.bmp"},
        {"--output", "map.bmp", ""},
        {"--output", "map.bmp", "etopo5.raw", "etopo5.dat"},
        {"--output", "map.jpg", "etopo5.raw"},
        {"--output", "map", "etopo5.raw"},
        {"--output", "map.bmp.txt", "etopo5.raw"},
        {"--output", "map.bmp", "--output", "other.bmp", "etopo5.raw"},
        {"--size", "1024x15", "--output", "map.bmp", "etopo5.raw"},
        {"--size", "16385", "--output", "map.bmp", "etopo5.raw"},
        {"--size", "640x320x2", "--output", "map.bmp", "etopo5.raw"},
        {"--region", "5/15/40/50", "--projection", "robinson", "--output", "map.bmp", "etopo5.raw"},
        {"--size", "1024X512", "--output", "map.bmp", "etopo5.raw"},
        {"--size", "640x320", "--size", "800x400", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "0", "--centre", "0", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "1", "--scheme", "2", "--output", "map.bmp", "etopo5.raw"},
        {"--world-file", "--world-file", "--output", "map.bmp", "etopo5.raw"},
        {"--shade", "--shade", "--output", "map.bmp", "etopo5.raw"},
        {"--shade=1", "--output", "map.bmp", "etopo5.raw"},
        {"--help-all"},
        {"--output", "", "etopo5.raw"},
        {"--centre", "180.5", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "-180.001", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "1e2", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "nan", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10,5", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10\n", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "0\n", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10.5 ", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", " 10.5", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10\t", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10x", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10", "--centre", "20", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "Robinson", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "aitoff", "--output", "map.bmp", "etopo5.raw"},
        // A latitude for the globe only, within -90 to 90, after one /.
        {"--projection", "robinson", "--centre", "10/20", "--output", "map.bmp", "etopo5.raw"},
        {"--centre", "10/0", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "orthographic", "--centre", "10/90.5", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "orthographic", "--centre", "10/", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "orthographic", "--centre", "/45", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "orthographic", "--centre", "10/20/30", "--output", "map.bmp", "etopo5.raw"},
        {"--projection", "robinson", "--projection", "robinson", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "3", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "6", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "9", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "-1", "--output", "map.bmp", "etopo5.raw"},
        {"--scheme", "07", "--output", "map.bmp", "etopo5.raw"},
        {"--grid", "20", "--output", "map.bmp", "etopo5.raw"},
        {"--colour", "7", "--output", "map.bmp", "etopo5.raw"},
        {"--output", "map.bmp", "etopo5.raw", "--size"},
        {"--world-file", "--output", "map.tif", "etopo5.raw"},
        {"--scheme", "7", "--colours", "relief.cpt", "--output", "map.bmp", "etopo5.raw"},
        {"--colours", "relief.cpt", "--scheme", "0", "--output", "map.bmp", "etopo5.raw"},
        {"--colours", "a.cpt", "--colours", "b.cpt", "--output", "map.bmp", "etopo5.raw"},
        {"--colours", "", "--output", "map.bmp", "etopo5.raw"},
        {"--output", "map.bmp", "etopo5.raw", "--colours"},
        // Frames of a curved map, 1 to 3600 of them, into a folder.
        {"--projection", "orthographic", "--frames", "0", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "3601", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4.5", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4", "--frames", "4", "--output", "turn", "etopo5.raw"},
        {"--frames", "4", "--output", "turn", "etopo5.raw"},
        {"--projection", "robinson", "--frames", "4", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4", "--output", "turn.png", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4", "--world-file", "--output", "turn", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4", "etopo5.raw"},
        {"--projection", "orthographic", "--frames", "4", "--output", "", "etopo5.raw"},
    };
    TempFolder folder;
    // The elevation file exists so that a refusal cannot come from failing to find it; the
    // arguments alone must be at fault.
    writeElevationFile(folder / "etopo5.raw", false, 1, scrambledHeight);
    // Taken after the elevation file is written and compared after each case, so a picture or a
    // folder such as "turn" left behind by a refused command shows up.
    const auto before = namesIn(folder.path());
    for (const QStringList& c : cases) {
        SCOPED_TRACE("arguments: " + c.join(' ').toStdString());
        ProcessResult run = runRenderCommand(c, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        // Searched for anywhere in the error output, since the text around the usage line may
        // differ from case to case.
        EXPECT_NE(run.err.find("Usage: quorvel-render [--size"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(namesIn(folder.path()), before);
    }
}

// The help starts with the usage line, which names every option the help lists (the
// manual page's synopsis is made from it) and no other.
TEST(RenderCommandLine, HelpAndVersionGoToStandardOutput) {
    TempFolder folder;
    ProcessResult help = runRenderCommand({"--help"}, folder.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(usageLine() + "\n", 0), 0u) << help.out;
    for (const char* option : {"--size", "--projection", "--centre", "--scheme", "--colours", "--shade", "--grid",
                               "--world-file", "--output"}) {
        EXPECT_NE(usageLine().find(option), std::string::npos) << option;
        // The line break and two spaces tie the match to the start of an entry in the option list;
        // a mention inside another option's description would not do.
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    // The command refuses --help-all as a usage error, as tested above, so the help must not offer
    // it.
    EXPECT_EQ(help.out.find("--help-all"), std::string::npos) << help.out;
    // The README shows the same line.
    EXPECT_NE(textOf(QUORVEL_README).find("`" + usageLine().substr(std::string("Usage: ").size()) + "`"),
              std::string::npos);

    ProcessResult version = runRenderCommand({"--version"}, folder.path());
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so a change of the program's version has to be made here too.
    EXPECT_EQ(version.out, "quorvel-render 0.25\n");
}

// Help and version that cannot be written fail like any other output.
TEST(RenderCommandLine, HelpAndVersionIntoAFullDeviceExitOne) {
    TempFolder folder;
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const auto err = folder / "stderr";
        // Writes to Linux's /dev/full fail with "no space left". Buffered text may meet that error
        // only when it is flushed, so the command has to check the flush as well before it reports
        // success. A shell does the redirecting, and the error output goes to a file to be read
        // back.
        const int status = std::system((quoted(QUORVEL_RENDER_COMMAND) + " " + option + " >/dev/full 2>" +
                                        quoted(err.string())).c_str());
        // system() returns a wait status, not the exit code, so it has to be unpacked; WIFEXITED
        // also rules out a command ended by a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(textOf(err), "quorvel-render: cannot write to the standard output: No space left on device\n");
    }
}

}  // namespace
}  // namespace quorvel::test
