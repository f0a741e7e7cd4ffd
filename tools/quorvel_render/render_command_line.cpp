/*
 * Turns the program's arguments into a CommandLine: a render with its options filled in, a text to
 * show, or a usage error with its message. Qt's parser splits the arguments, and the values are
 * then checked one option after another against the same tables that supply the help and the error
 * texts. The first fault found ends the work, so the order of the checks decides which message the
 * user sees. The projection is settled before the centre and the frames, because both depend on
 * it. What depends on the elevation file's own grid is left to runRender.
 */
#include "render_command_line.h"

#include "centre_longitude_text.h"
#include "command_line.h"
#include "map_choices.h"
#include "grid_geometry.h"
#include "qt_paths.h"
#include "region_sampling.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {

namespace {

// The row of a menu's table that the command line names, by its index. Only the exact
// spellings are taken: a value like "07" or "640X320" is more likely a slip than a
// wish, and the window offers no such entries either.
template <class Table>
std::optional<std::size_t> rowNamed(const Table& table, const QString& text) {
    // The comparison respects case and trims nothing; the index found is also the entry number
    // that some options store.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (text == QLatin1String(table[i].name)) return i;
    return std::nullopt;
}

// The largest size_t, which no index reaches, so that by default no name is marked.
constexpr std::size_t NoRow = static_cast<std::size_t>(-1);

// The table's names joined by separator; the one of row marked followed by marking.
template <class Table>
std::string names(const Table& table, const char* separator, std::size_t marked = NoRow, const char* marking = "") {
    // Works on anything with size() and rows that have a name, so the menus' tables and the list
    // from curvedProjectionNames can share it.
    std::string list;
    for (std::size_t i = 0; i < table.size(); ++i)
        list += (i == 0 ? "" : separator) + std::string(table[i].name) + (i == marked ? marking : "");
    return list;
}

// "a, b or c", for the words of help and errors.
template <class Table>
std::string alternatives(const Table& table, std::size_t marked = NoRow, const char* marking = "") {
    std::string list = names(table, ", ", marked, marking);
    // Only the last separator is replaced: "a, b, c" becomes "a, b or c". A single name has no
    // separator and comes back unchanged. This relies on neither the last name nor its marking
    // holding a comma and a space.
    const std::size_t last = list.rfind(", ");
    return last == std::string::npos ? list : list.replace(last, 2, " or ");
}

// Goes by the ending of the name alone, in any case, and never looks at the file. Nullopt means
// that no writer fits the name.
std::optional<ImageFileType> imageTypeFor(const QString& name) {
    if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return ImageFileType::Bmp;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return ImageFileType::Png;
    if (name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
        return ImageFileType::GeoTiff;
    return std::nullopt;
}

// The projections whose maps --frames turns, by their command-line names.
struct NamedProjection {
    // A struct with just this member, so that a vector of them passes for a table in
    // alternatives().
    const char* name;
};
std::vector<NamedProjection> curvedProjectionNames() {
    std::vector<NamedProjection> names;
    // Picked by the property that the --frames check tests, so the help and the error name exactly
    // the projections that check accepts.
    for (const auto& row : WorldProjections)
        if (!infoOf(row.projection).straightParallels) names.push_back({row.name});
    return names;
}

// The options keep their defaults here; runCommandLine reads only the message for this action.
CommandLine usageError(std::string message) {
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.message = std::move(message);
    return result;
}

// "W" or "WxH", whole numbers within the sides a map may have; the height 0 for "W".
std::optional<std::pair<int, int>> mapSizeFromText(const std::string& text) {
    const auto side = [](std::string_view digits) -> std::optional<int> {
        // At most five digits, so the sum below stays at 99999 or less and cannot overflow an int.
        if (digits.empty() || digits.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // Runs for the width and the height alike, so neither can leave here outside the limits.
        if (value < SmallestMapSide || value > LargestMapSide) return std::nullopt;
        return value;
    };
    const std::string_view all(text);
    const std::size_t by = all.find('x');
    // Without an "x" the whole text is the width: "1000" gives 1000 and 0, "1000x500" gives 1000
    // and 500. A second "x" falls into the height's text and is refused there as no digit, and
    // "1000x" fails on its empty height.
    const auto width = side(all.substr(0, by));
    if (!width) return std::nullopt;
    if (by == std::string_view::npos) return std::pair{*width, 0};
    const auto height = side(all.substr(by + 1));
    if (!height) return std::nullopt;
    return std::pair{*width, *height};
}

// "W/E/S/N": four decimal numbers, read whatever the locale.
std::optional<GeoRegion> regionFromText(const std::string& text) {
    double v[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers must end at a slash, while the fourth takes all that is left. In
        // "-10/30/35/60" the parts are "-10", "30", "35" and "60"; a fifth number would leave
        // "60/5" as the last part, which is refused because reading stops at the slash.
        const std::size_t end = i < 3 ? text.find('/', at) : text.size();
        if (end == std::string::npos) return std::nullopt;
        const std::string part = text.substr(at, end - at);
        const char* first = part.data();
        const auto [stop, error] = std::from_chars(first, first + part.size(), v[i]);
        // from_chars stops quietly at the first character it cannot use, so the end is compared to
        // refuse "30E". It also reads "inf" and "nan", which the finiteness test turns away.
        if (part.empty() || error != std::errc() || stop != first + part.size() || !std::isfinite(v[i]))
            return std::nullopt;
        at = end + 1;
    }
    // Only the form has been checked; whether the four bounds make a region is for regionFault to
    // say.
    return GeoRegion{v[0], v[1], v[2], v[3]};
}

std::string helpText(const QCommandLineParser& parser) {
    // Qt's own text starts with its generic usage line; ours names every option.
    QString options = parser.helpText();
    // Takes off the first line with its line break. If there were no line break, indexOf would
    // give -1, the count would be 0 and nothing would be lost.
    options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
    return usageLine() + "\n" + options.toStdString();
}

}  // namespace

std::string usageLine() {
    // Built from the tables' current names and defaults, so it follows them when they change.
    // runRender prints it too, for faults found only once the map's settings are known.
    return std::string("Usage: ") + RenderProgramName + " [--size " + MapSizes[StartMapSize].name +
           "|W|WxH] [--region W/E/S/N] [--projection NAME] [--centre LONGITUDE[/LATITUDE]] [--scheme " + schemeChoice(StartColourScheme)->name +
           " | --" + ColourTableCommand.name + " FILE|NAME] [--" + ShadedReliefSwitch.name + "] [--grid " +
           names(GridSpacings, "|") + "|DEG]... [--world-file] [--frames N] --output FILE|FOLDER ELEVATION_FILE";
}

// Prints nothing and does not exit: the caller chooses the stream and the exit status from the
// action returned.
CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the relief map of an elevation grid without a display."));
    // Not Qt's own help option, which adds a --help-all about Qt's options that a program
    // without a display has no use for.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption size(
        QStringLiteral("size"),
        QString::fromStdString("Map size in pixels: " + names(MapSizes, ", ") + " (default " +
                               MapSizes[StartMapSize].name + "); or any width W, the height following the map's "
                               "aspect, or W x H, each from " + std::to_string(SmallestMapSide) + " to " +
                               std::to_string(LargestMapSide) + "."),
        QStringLiteral("WxH"));
    const QCommandLineOption region(
        QStringLiteral("region"),
        QStringLiteral("Draws that part of the globe, west/east/south/north in degrees (as GMT's -R; "
                       "west beyond east crosses the antimeridian), in the equidistant cylindrical "
                       "projection true to scale at its middle latitude, from the grid's level that "
                       "suits the map's pixels."),
        QStringLiteral("W/E/S/N"));
    const QCommandLineOption projection(
        QStringLiteral("projection"),
        QString::fromStdString("Projection of the world map: " + alternatives(WorldProjections, 0, " (default)") + "."),
        QStringLiteral("NAME"));
    const QCommandLineOption centre(
        QStringLiteral("centre"),
        QString::fromStdString("Longitude at the centre of the map, in degrees east: a decimal number from -180 to "
                               "180 (default " + std::string(CentreMeridians[StartMeridianMode].name) +
                               "); for the " + infoOf(WorldProjection::Orthographic).name +
                               " globe, a latitude from -90 to 90 may follow after a / (default 0)."),
        QStringLiteral("LONGITUDE[/LATITUDE]"));
    const QCommandLineOption scheme(
        QStringLiteral("scheme"),
        QString::fromStdString("Colour scheme: " + names(ColourSchemes, ", ") + " (default " +
                               schemeChoice(StartColourScheme)->name + ")."),
        QStringLiteral("N"));
    const QCommandLineOption shade(
        QLatin1String(ShadedReliefSwitch.name),
        QStringLiteral("Shades the relief, under any scheme, as lit from the west to the north; "
                       "a grid is drawn unshaded over it."));
    const QCommandLineOption colours(
        QLatin1String(ColourTableCommand.name),
        QStringLiteral("Colours the map with a colour-table file instead of a scheme: a GMT "
                       "colour palette table (CPT) or gdaldem color-relief colour text; or "
                       "with one of GMT's own tables by its name (geo, SCM/batlow), stretched "
                       "over the grid's heights as GMT stretches it."),
        QStringLiteral("FILE|NAME"));
    const QCommandLineOption grid(
        QStringLiteral("grid"),
        QString::fromStdString("Lays a " + alternatives(GridSpacings) +
                               " degree grid over the map, or one of another spacing in degrees (on a world "
                               "map whole degrees dividing 90); may be repeated."),
        QStringLiteral("DEGREES"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("The picture to write: a .bmp or .png file, or a .tif GeoTIFF that GIS "
                       "tools place by themselves; replaced if it exists. With --frames, the "
                       "folder of the frames."),
        QStringLiteral("FILE"));
    const QCommandLineOption worldFile(
        QStringLiteral("world-file"),
        QStringLiteral("Also writes a world file (.bpw or .pgw), a .prj file and GDAL's .aux.xml "
                       "beside a .bmp or .png picture, so that GIS tools place it. They describe "
                       "where the map's samples lie; the map is sampled, not resampled, so a pixel "
                       "may lie up to one 5-minute cell from its place."));
    const QCommandLineOption frames(
        QStringLiteral("frames"),
        QString::fromStdString("Writes N frames (1 to " + std::to_string(MostFrames) +
                               ") of one turn of the map eastwards about the Earth's axis into the folder "
                               "--output names (made if missing): frame-0000.png, frame-0001.png and so on, "
                               "frame k centred 360 k / N degrees east of --centre, at its latitude. For the " +
                               alternatives(curvedProjectionNames()) + " maps."),
        QStringLiteral("N"));
    // An option missing from this list is unknown to the parser, and giving it becomes a usage
    // error.
    parser.addOptions({size, region, projection, centre, scheme, colours, shade, grid, output, worldFile, frames});
    parser.addPositionalArgument(QStringLiteral("ELEVATION_FILE"),
                                 QStringLiteral("The ETOPO5 file (a name ending in .raw or holding "
                                                "\".dat\", read in the dat row layout, or a file of "
                                                "an ETOPO5 layout's length), or any grid GDAL reads "
                                                "that has overviews, such as quorvel-prepare makes."));

    // parse() reports a failure to its caller, where Qt's process() would print the message and
    // end the program itself. An unknown option therefore fails here even beside --help.
    if (!parser.parse(arguments)) return usageError(parser.errorText().toStdString());
    // Asked before any value is checked, so that help appears even when other options have bad
    // values or the files are missing. Help wins over the version when both are given.
    if (parser.isSet(help)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowHelp;
        result.message = helpText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowVersion;
        result.message = std::string(RenderProgramName) + " " + RenderVersion;
        return result;
    }

    // Qt's value() gives the last of several values, so without this check an earlier one would be
    // dropped without a word. --grid is left out of the list because it may be repeated.
    if (const auto repeated =
            repeatedOption(parser, {size, region, projection, centre, scheme, colours, shade, output, worldFile, frames}))
        return usageError("--" + repeated->toStdString() + " given more than once");

    CommandLine result;
    result.action = CommandLine::Action::Render;
    RenderOptions& options = result.options;

    // Each value is checked against its own table so the message can say what is
    // allowed; what a row sets is the row's to say.
    auto badValue = [](const QCommandLineOption& option, const QString& value, const std::string& allowed) {
        // Names the option by its first name, as in: bad --frames value '0' (a whole number from 1
        // to ...), the bracket holding what is allowed.
        return usageError("bad --" + option.names().front().toStdString() + " value '" + value.toStdString() + "' (" +
                          allowed + ")");
    };
    auto entry = [](std::size_t row) { return static_cast<std::int16_t>(row); };
    if (parser.isSet(size)) {
        // The menu's sizes come first and set an entry; only a text that names none of them is
        // read as free width and height.
        if (const auto row = rowNamed(MapSizes, parser.value(size))) {
            options.map.sizeEntry = entry(*row);
        } else {
            const auto given = mapSizeFromText(parser.value(size).toStdString());
            if (!given)
                return badValue(size, parser.value(size),
                                "one of " + names(MapSizes, ", ") + ", or W or WxH from " +
                                    std::to_string(SmallestMapSide) + " to " + std::to_string(LargestMapSide));
            options.map.width = given->first;
            // A height of 0 stands for "W" alone. The request's height is then left unset, and it
            // follows from the map's aspect.
            if (given->second > 0) options.map.height = given->second;
        }
    }
    if (parser.isSet(region)) {
        const auto given = regionFromText(parser.value(region).toStdString());
        if (!given) return badValue(region, parser.value(region), "W/E/S/N, four numbers in degrees");
        // The elevation file is not open yet, so the region is judged on the ETOPO5 grid here.
        // runRender asks again with the shape of the grid really given.
        if (const auto fault = regionFault(*given, etopo5Shape(WideRowLayout)))
            return badValue(region, parser.value(region), *fault);
        // Naming the plate carree projection beside a region is allowed. Any other text is refused
        // here, before the projection's own check, so even a misspelt name gets this message.
        if (parser.isSet(projection) && parser.value(projection) != QLatin1String(infoOf(WorldProjection::PlateCarree).name))
            return usageError("--region draws its own projection; give it without --projection");
        options.map.region = given;
    }
    if (parser.isSet(projection)) {
        const auto row = rowNamed(WorldProjections, parser.value(projection));
        if (!row) return badValue(projection, parser.value(projection), "one of " + names(WorldProjections, ", "));
        // Set before --centre and --frames are looked at, since both ask infoOf about this
        // projection; moved below them, they would judge the default one.
        options.map.projection = WorldProjections[*row].projection;
    }
    // Kept apart from the value because runRender centres grids other than ETOPO5 files on
    // longitude 0, but only when the user gave no centre.
    options.centreGiven = parser.isSet(centre);
    if (parser.isSet(centre)) {
        // LONGITUDE or LONGITUDE/LATITUDE; only the globe turns towards a pole.
        QString longitudeText = parser.value(centre);
        if (const qsizetype by = longitudeText.indexOf(QLatin1Char('/')); by >= 0) {
            // The longitude's reader serves for the latitude as well, and isCentreLatitude then
            // applies the latitude's own limits.
            const auto latitude = centreLongitudeFromText(longitudeText.mid(by + 1).toStdString());
            if (!latitude || !isCentreLatitude(*latitude))
                return badValue(centre, parser.value(centre),
                                "a longitude from -180 to 180, and a latitude from -90 to 90 after a /");
            // Comes after the latitude's own check, so a malformed latitude is reported as such
            // for any projection. The message offers the part before the slash as the value to
            // give instead.
            if (!infoOf(options.map.projection).globe)
                return usageError("--centre takes a latitude for the globe only (--projection " +
                                  std::string(infoOf(WorldProjection::Orthographic).name) + "); give " +
                                  longitudeText.left(by).toStdString() + " alone for the " +
                                  infoOf(options.map.projection).name + " map");
            options.map.centreLatitude = *latitude;
            // Leaves just the longitude for the checks below: "10/45" has set the latitude to 45
            // and goes on as "10".
            longitudeText.truncate(by);
        }
        // The centre meridians' own names give their entries, exactly as the window's.
        if (const auto row = rowNamed(CentreMeridians, longitudeText)) {
            // A centre meridian's name sets the mode and leaves centreLongitude alone; any other
            // number does the reverse.
            options.map.meridianMode = entry(*row);
        } else {
            const auto longitude = centreLongitudeFromText(longitudeText.toStdString());
            if (!longitude) return badValue(centre, parser.value(centre), "a longitude from -180 to 180");
            options.map.centreLongitude = *longitude;
        }
    }
    if (parser.isSet(scheme)) {
        const auto row = rowNamed(ColourSchemes, parser.value(scheme));
        if (!row) return badValue(scheme, parser.value(scheme), "one of " + names(ColourSchemes, ", "));
        options.map.colourScheme = ColourSchemes[*row].scheme;
    }
    options.map.shadedRelief = parser.isSet(shade);
    if (parser.isSet(colours)) {
        // Refused and not ranked, since either option by itself settles the colours. Shading can
        // be combined with both.
        if (parser.isSet(scheme))
            return usageError("--scheme and --" + std::string(ColourTableCommand.name) +
                              " both choose the map's colours; give one of them");
        if (parser.value(colours).isEmpty()) return usageError("--" + std::string(ColourTableCommand.name) + " FILE is empty");
        options.map.colourTable = localPath(parser.value(colours));
    }
    for (const QString& value : parser.values(grid)) {
        // A spacing spelt as in the table goes to grids as an entry number, any other to
        // gridDegrees as a number. The two lists do not record how their values were mixed on the
        // command line.
        if (const auto row = rowNamed(GridSpacings, value)) {
            options.grids.push_back(entry(*row));
            continue;
        }
        const std::string text = value.toStdString();
        double degrees = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
        // Written as !(degrees > 0) so that "nan", which fails every comparison, is refused
        // together with zero and negative numbers. Whether the spacing suits the map is settled
        // later by gridSpacingFault in runRender.
        if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !(degrees > 0) ||
            !std::isfinite(degrees))
            return badValue(grid, value, alternatives(GridSpacings) + ", or another spacing in degrees");
        options.gridDegrees.push_back(degrees);
    }

    if (parser.isSet(frames)) {
        const std::string text = parser.value(frames).toStdString();
        int count = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        // The whole text must be a number: "12a" stops early, and a value too large for an int
        // comes back as an error.
        if (text.empty() || error != std::errc() || stop != text.data() + text.size() || count < 1 ||
            count > MostFrames)
            return badValue(frames, parser.value(frames), "a whole number from 1 to " + std::to_string(MostFrames));
        // Relies on the projection stored above; without --projection the request's default is the
        // one judged.
        if (infoOf(options.map.projection).straightParallels)
            return usageError("--frames turns a map whose parallels curve; give --projection " +
                              alternatives(curvedProjectionNames()));
        if (parser.isSet(worldFile)) return usageError("--world-file is for one picture, not --frames");
        // Asked here as well as below so that the message can speak of a folder.
        if (!parser.isSet(output)) return usageError("--output FOLDER is missing");
        const QString folder = parser.value(output);
        if (folder.isEmpty()) return usageError("--output FOLDER is empty");
        // A name that asks for a picture is more likely a slip than a folder's.
        if (imageTypeFor(folder) && !QFileInfo(folder).isDir())
            return usageError("--frames writes a folder of frames; --output '" + folder.toStdString() +
                              "' names a picture");
        // From here on a count other than 0 marks a run of frames, for the checks below as for
        // runRender.
        options.frames = count;
        options.output = localPath(folder);
        options.outputType = ImageFileType::Png;
    }
    if (options.frames == 0 && !parser.isSet(output)) return usageError("--output FILE is missing");
    // The frames are PNG pictures whatever the folder is called.
    const QString outputName = options.frames > 0 ? QStringLiteral("frame.png") : parser.value(output);
    // For frames this is the fixed name's type, so the ending test below cannot refuse a folder.
    // An empty --output for a single picture has no ending and is refused there.
    auto type = imageTypeFor(outputName);
    if (!type)
        return usageError("--output '" + outputName.toStdString() + "' must end in .bmp, .png or .tif");
    if (options.frames == 0) options.output = localPath(outputName);
    options.outputType = *type;
    options.worldFile = parser.isSet(worldFile);
    // Besides telling the user, this keeps a promise to outputFilesFor, which cuts exactly four
    // characters off the name to make the other files' names: right for ".bmp" and ".png", wrong
    // for ".tiff".
    if (options.worldFile && *type == ImageFileType::GeoTiff)
        return usageError("--world-file is for .bmp and .png pictures; a GeoTIFF holds its own place");

    const QStringList files = parser.positionalArguments();
    // Checked last, so a fault in an option is reported before a missing file.
    if (files.isEmpty()) return usageError("ELEVATION_FILE is missing");
    if (files.size() > 1)
        return usageError("only one ELEVATION_FILE may be given, not " +
                          std::to_string(files.size()));
    if (files.front().isEmpty()) return usageError("ELEVATION_FILE is empty");
    // Only the path is stored; whether the file exists and can be read comes out when runRender
    // opens it.
    options.map.elevationFile = localPath(files.front());
    return result;
}

}  // namespace quorvel
