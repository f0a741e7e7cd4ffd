#include "render_command_line.h"

#include "command_line.h"
#include "map_choices.h"
#include "qt_paths.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <optional>

namespace quorvel {

namespace {

// The row of a menu's table that the command line names, by its index. Only the exact
// spellings are taken: a value like "07" or "640X320" is more likely a slip than a
// wish, and the window offers no such entries either.
template <class Table>
std::optional<std::size_t> rowNamed(const Table& table, const QString& text) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (text == QLatin1String(table[i].name)) return i;
    return std::nullopt;
}

constexpr std::size_t NoRow = static_cast<std::size_t>(-1);

// The table's names joined by separator; the one of row marked followed by marking.
template <class Table>
std::string names(const Table& table, const char* separator, std::size_t marked = NoRow, const char* marking = "") {
    std::string list;
    for (std::size_t i = 0; i < table.size(); ++i)
        list += (i == 0 ? "" : separator) + std::string(table[i].name) + (i == marked ? marking : "");
    return list;
}

// "a, b or c", for the words of help and errors.
template <class Table>
std::string alternatives(const Table& table, std::size_t marked = NoRow, const char* marking = "") {
    std::string list = names(table, ", ", marked, marking);
    const std::size_t last = list.rfind(", ");
    return last == std::string::npos ? list : list.replace(last, 2, " or ");
}

std::optional<ImageFileType> imageTypeFor(const QString& name) {
    if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return ImageFileType::Bmp;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return ImageFileType::Png;
    if (name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
        return ImageFileType::GeoTiff;
    return std::nullopt;
}

// A longitude as people write one: digits with a point and a sign at most, from -180 to
// 180. No exponent, no "nan" or "inf", no grouping: the centre of a map is typed, not
// computed, and anything else is more likely a slip.
std::optional<double> centreLongitude(const QString& text) {
    // Anchored at the very end: "$" would also match before a final newline.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)")));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    const double centre = text.toDouble();
    if (!isCentreLongitude(centre)) return std::nullopt;
    return centre;
}

CommandLine usageError(std::string message) {
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.message = std::move(message);
    return result;
}

std::string helpText(const QCommandLineParser& parser) {
    // Qt's own text starts with its generic usage line; ours names every option.
    QString options = parser.helpText();
    options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
    return usageLine() + "\n" + options.toStdString();
}

}  // namespace

std::string usageLine() {
    return std::string("Usage: ") + RenderProgramName + " [--size " + MapSizes[StartMapSize].name +
           "] [--projection NAME] [--centre LONGITUDE] [--scheme " + schemeChoice(StartColourScheme)->name +
           " | --" + ColourTableCommand.name + " FILE] [--" + ShadedReliefSwitch.name + "] [--grid " +
           names(GridSpacings, "|") + "]... [--world-file] --output FILE ELEVATION_FILE";
}

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the relief map of an ETOPO5 elevation file without a display."));
    // Not Qt's own help option, which adds a --help-all about Qt's options that a program
    // without a display has no use for.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption size(
        QStringLiteral("size"),
        QString::fromStdString("Map size in pixels: " + names(MapSizes, ", ") + " (default " +
                               MapSizes[StartMapSize].name + ")."),
        QStringLiteral("WxH"));
    const QCommandLineOption projection(
        QStringLiteral("projection"),
        QString::fromStdString("Projection of the world map: " + alternatives(WorldProjections, 0, " (default)") + "."),
        QStringLiteral("NAME"));
    const QCommandLineOption centre(
        QStringLiteral("centre"),
        QString::fromStdString("Longitude at the centre of the map, in degrees east: a decimal number from -180 to "
                               "180 (default " + std::string(CentreMeridians[StartMeridianMode].name) + ")."),
        QStringLiteral("LONGITUDE"));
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
                       "colour palette table (CPT) or gdaldem color-relief colour text."),
        QStringLiteral("FILE"));
    const QCommandLineOption grid(
        QStringLiteral("grid"),
        QString::fromStdString("Lays a " + alternatives(GridSpacings) + " degree grid over the map; may be repeated."),
        QStringLiteral("DEGREES"));
    const QCommandLineOption output(
        QStringLiteral("output"),
        QStringLiteral("The picture to write: a .bmp or .png file, or a .tif GeoTIFF that GIS "
                       "tools place by themselves; replaced if it exists."),
        QStringLiteral("FILE"));
    const QCommandLineOption worldFile(
        QStringLiteral("world-file"),
        QStringLiteral("Also writes a world file (.bpw or .pgw) and a .prj file beside a .bmp or "
                       ".png picture, so that GIS tools place it. They describe where the map's "
                       "samples lie; the map is sampled, not resampled, so a pixel may lie up to "
                       "one 5-minute cell from its place."));
    parser.addOptions({size, projection, centre, scheme, colours, shade, grid, output, worldFile});
    parser.addPositionalArgument(QStringLiteral("ELEVATION_FILE"),
                                 QStringLiteral("The ETOPO5 file; a name holding \".dat\" is read "
                                                "in the dat row layout, any other in the wide one."));

    if (!parser.parse(arguments)) return usageError(parser.errorText().toStdString());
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

    if (const auto repeated =
            repeatedOption(parser, {size, projection, centre, scheme, colours, shade, output, worldFile}))
        return usageError("--" + repeated->toStdString() + " given more than once");

    CommandLine result;
    result.action = CommandLine::Action::Render;
    RenderOptions& options = result.options;

    // Each value is checked against its own table so the message can say what is
    // allowed; what a row sets is the row's to say.
    auto badValue = [](const QCommandLineOption& option, const QString& value, const std::string& allowed) {
        return usageError("bad --" + option.names().front().toStdString() + " value '" + value.toStdString() + "' (" +
                          allowed + ")");
    };
    auto entry = [](std::size_t row) { return static_cast<std::int16_t>(row); };
    if (parser.isSet(size)) {
        const auto row = rowNamed(MapSizes, parser.value(size));
        if (!row) return badValue(size, parser.value(size), "one of " + names(MapSizes, ", "));
        options.map.sizeEntry = entry(*row);
    }
    if (parser.isSet(projection)) {
        const auto row = rowNamed(WorldProjections, parser.value(projection));
        if (!row) return badValue(projection, parser.value(projection), "one of " + names(WorldProjections, ", "));
        options.map.projection = WorldProjections[*row].projection;
    }
    if (parser.isSet(centre)) {
        // The centre meridians' own names give their entries, exactly as the window's.
        if (const auto row = rowNamed(CentreMeridians, parser.value(centre))) {
            options.map.meridianMode = entry(*row);
        } else {
            const auto longitude = centreLongitude(parser.value(centre));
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
        if (parser.isSet(scheme))
            return usageError("--scheme and --" + std::string(ColourTableCommand.name) +
                              " both choose the map's colours; give one of them");
        if (parser.value(colours).isEmpty()) return usageError("--" + std::string(ColourTableCommand.name) + " FILE is empty");
        options.map.colourTable = localPath(parser.value(colours));
    }
    for (const QString& value : parser.values(grid)) {
        const auto row = rowNamed(GridSpacings, value);
        if (!row) return badValue(grid, value, alternatives(GridSpacings));
        options.grids.push_back(entry(*row));
    }

    if (!parser.isSet(output)) return usageError("--output FILE is missing");
    const QString outputName = parser.value(output);
    auto type = imageTypeFor(outputName);
    if (!type)
        return usageError("--output '" + outputName.toStdString() + "' must end in .bmp, .png or .tif");
    options.output = localPath(outputName);
    options.outputType = *type;
    options.worldFile = parser.isSet(worldFile);
    if (options.worldFile && *type == ImageFileType::GeoTiff)
        return usageError("--world-file is for .bmp and .png pictures; a GeoTIFF holds its own place");

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) return usageError("ELEVATION_FILE is missing");
    if (files.size() > 1)
        return usageError("only one ELEVATION_FILE may be given, not " +
                          std::to_string(files.size()));
    if (files.front().isEmpty()) return usageError("ELEVATION_FILE is empty");
    options.map.elevationFile = localPath(files.front());
    return result;
}

}  // namespace quorvel
