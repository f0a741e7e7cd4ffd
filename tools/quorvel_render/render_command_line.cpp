#include "render_command_line.h"

#include "command_line.h"
#include "map_choices.h"
#include "qt_paths.h"

#include <QCommandLineParser>

#include <array>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

template <std::size_t N>
using Choices = std::array<std::pair<const char*, std::int16_t>, N>;

// Only the exact spellings are taken: a value like "07" or "640X320" is more likely a
// slip than a wish, and the window offers no such entries either.
constexpr Choices<MapSizes.size()> SizeChoices = [] {
    Choices<MapSizes.size()> choices{};
    for (std::size_t i = 0; i < MapSizes.size(); ++i)
        choices[i] = {MapSizes[i].name, static_cast<std::int16_t>(i)};
    return choices;
}();
constexpr Choices<2> Centres{{{"180", 0}, {"0", 1}}};
constexpr Choices<2> Grids{{{"10", 0}, {"30", 1}}};
// The schemes by their entry numbers, which are single digits.
constexpr const char* Digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr Choices<ColourSchemes.size()> Schemes = [] {
    Choices<ColourSchemes.size()> choices{};
    for (std::size_t i = 0; i < ColourSchemes.size(); ++i)
        choices[i] = {Digits[ColourSchemes[i]], ColourSchemes[i]};
    return choices;
}();

template <std::size_t N>
std::optional<std::int16_t> lookUp(const Choices<N>& choices, const QString& text) {
    for (const auto& [name, value] : choices)
        if (text == QLatin1String(name)) return value;
    return std::nullopt;
}

template <std::size_t N>
std::string choiceList(const Choices<N>& choices) {
    std::string list;
    for (const auto& choice : choices) list += (list.empty() ? "" : ", ") + std::string(choice.first);
    return list;
}

std::optional<ImageFileType> imageTypeFor(const QString& name) {
    if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return ImageFileType::Bmp;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return ImageFileType::Png;
    if (name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive))
        return ImageFileType::GeoTiff;
    return std::nullopt;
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
    return std::string("Usage: ") + RenderProgramName +
           " [--size " + MapSizes[StartMapSize].name + "] [--centre 180|0] [--scheme 0] [--grid 10|30]..."
           " [--world-file] --output FILE ELEVATION_FILE";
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
        QString::fromStdString("Map size in pixels: " + choiceList(SizeChoices) + " (default " + MapSizes[StartMapSize].name + ")."),
        QStringLiteral("WxH"));
    const QCommandLineOption centre(
        QStringLiteral("centre"),
        QStringLiteral("Meridian at the centre of the map: 180 (default) or 0."),
        QStringLiteral("MERIDIAN"));
    const QCommandLineOption scheme(
        QStringLiteral("scheme"),
        QString::fromStdString("Colour scheme: " + choiceList(Schemes) + " (default 0)."),
        QStringLiteral("N"));
    const QCommandLineOption grid(
        QStringLiteral("grid"),
        QStringLiteral("Lays a 10 or 30 degree grid over the map; may be repeated."),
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
    parser.addOptions({size, centre, scheme, grid, output, worldFile});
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

    if (const auto repeated = repeatedOption(parser, {size, centre, scheme, output, worldFile}))
        return usageError("--" + repeated->toStdString() + " given more than once");

    CommandLine result;
    result.action = CommandLine::Action::Render;
    RenderOptions& options = result.options;

    // Each value is checked against its own list so the message can say what is allowed.
    auto choose = [&parser](const QCommandLineOption& option, const auto& choices,
                            std::int16_t& into) -> std::optional<std::string> {
        if (!parser.isSet(option)) return std::nullopt;
        const QString value = parser.value(option);
        if (auto chosen = lookUp(choices, value)) {
            into = *chosen;
            return std::nullopt;
        }
        return "bad --" + option.names().front().toStdString() + " value '" + value.toStdString() +
               "' (one of " + choiceList(choices) + ")";
    };
    if (auto bad = choose(size, SizeChoices, options.map.mapSize)) return usageError(*bad);
    if (auto bad = choose(centre, Centres, options.map.meridianMode)) return usageError(*bad);
    if (auto bad = choose(scheme, Schemes, options.map.colourScheme)) return usageError(*bad);
    for (const QString& value : parser.values(grid)) {
        auto entry = lookUp(Grids, value);
        if (!entry) return usageError("bad --grid value '" + value.toStdString() + "' (10 or 30)");
        options.grids.push_back(*entry);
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
