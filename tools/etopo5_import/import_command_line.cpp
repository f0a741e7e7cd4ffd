/*
 * Turns the argument list into an ImportCommandLine and then acts on it. Parsing prints nothing
 * and reports a bad command line by value: the action field tells which other fields count,
 * message for help, version and usage errors, and input, output and options for an import. The run
 * step switches on that action, adds the progress setting that parsing leaves alone, and turns
 * exceptions from the import into a message and exit status 1.
 */
#include "import_command_line.h"

#include "command_line.h"
#include "qt_paths.h"

#include <QCommandLineParser>

#include <exception>
#include <limits>
#include <new>
#include <optional>

namespace quorvel {

namespace {

// Starts from a fresh result, so nothing parsed before the error reaches the caller.
ImportCommandLine usageError(const QString& problem) {
    ImportCommandLine result;
    result.action = ImportCommandLine::Action::UsageError;
    result.message = problem.toStdString();
    return result;
}

// The match is exact and case-sensitive: "Average" gives nullopt, which the parser turns into a
// usage error.
std::optional<Resampling> resamplingNamed(const QString& name) {
    if (name == QLatin1String("auto")) return Resampling::Auto;
    if (name == QLatin1String("average")) return Resampling::Average;
    if (name == QLatin1String("bilinear")) return Resampling::Bilinear;
    if (name == QLatin1String("nearest")) return Resampling::Nearest;
    return std::nullopt;
}

}  // namespace

// Has no newline at its end; the help text adds its own.
std::string importUsageLine() {
    return std::string("Usage: ") + ImportProgramName +
           " [--resampling auto|average|bilinear|nearest] [--band N] [--fill HEIGHT] INPUT OUTPUT";
}

// The order of the checks decides the answer: a syntax error wins over --version, --version over
// --help, and both over missing files or bad option values, so "--help" alone works without INPUT
// and OUTPUT. It uses QCommandLineParser's parse() and not process(), which would print and exit
// the process by itself.
ImportCommandLine parseImportCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a global elevation grid as an elevation file. INPUT is any grid GDAL reads\n"
        "(GeoTIFF, netCDF, GRIB, Esri grids, VRT, ...), by its file name or a GDAL dataset\n"
        "name such as NETCDF:\"grid.nc\":elevation or /vsizip/grids.zip/grid.tif; it must\n"
        "cover the globe in longitudes and latitudes, its heights in metres, kilometres or\n"
        "feet. Its heights are resampled onto the 5-minute grid, by GDAL's warper or, for\n"
        "an area average over cells that line up with the 5-minute cells, exactly, and\n"
        "rounded to whole metres, halves to even. An OUTPUT name that holds \".dat\" (in\n"
        "any case) gets 4320 big-endian heights a row from 0 degrees east; any other name\n"
        "gets 4321 little-endian heights a row from 180W to 180E. Rows run from 90N\n"
        "southwards in 2160 steps of 5 minutes. OUTPUT is replaced whole or not at all."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    const QCommandLineOption resampling(
        QStringLiteral("resampling"),
        QStringLiteral("How heights are resampled: auto (the default: the area average for a finer grid, bilinear "
                       "for a coarser one, a copy for a 5-minute one), average, bilinear or nearest."),
        QStringLiteral("METHOD"), QStringLiteral("auto"));
    const QCommandLineOption band(QStringLiteral("band"),
                                  QStringLiteral("The band to read, from 1 (default: the only one)."),
                                  QStringLiteral("N"));
    const QCommandLineOption fill(QStringLiteral("fill"),
                                  QStringLiteral("The height of cells without data (default: refuse them)."),
                                  QStringLiteral("HEIGHT"));
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(help);
    parser.addOption(resampling);
    parser.addOption(band);
    parser.addOption(fill);
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The global grid to read."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("The elevation file to write; replaced whole."));

    if (!parser.parse(arguments)) return usageError(parser.errorText());
    ImportCommandLine result;
    if (parser.isSet(version)) {
        result.action = ImportCommandLine::Action::ShowVersion;
        result.message = std::string(ImportProgramName) + " " QUORVEL_VERSION "\n";
        return result;
    }
    if (parser.isSet(help)) {
        // Qt's own text starts with its generic usage line; ours names every option.
        QString options = parser.helpText();
        // Cuts Qt's first line, its newline included. Without a newline indexOf gives -1, so 0
        // characters go and the text stays whole.
        options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
        result.action = ImportCommandLine::Action::ShowHelp;
        result.message = importUsageLine() + "\n" + options.toStdString();
        return result;
    }
    // Qt's value() returns the last of several values, so without this check an earlier one would
    // be dropped silently.
    if (const auto repeated = repeatedOption(parser, {resampling, band, fill}))
        return usageError("--" + *repeated + " given more than once");
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) return usageError(QStringLiteral("expected INPUT and OUTPUT"));
    if (files[0].isEmpty()) return usageError(QStringLiteral("INPUT is empty"));
    if (files[1].isEmpty()) return usageError(QStringLiteral("OUTPUT is empty"));

    // A reference into result: the values set below need no copying back.
    ImportOptions& options = result.options;
    // Without the option, value() yields the declared default "auto", so both cases pass through
    // the same lookup.
    const auto method = resamplingNamed(parser.value(resampling));
    if (!method) return usageError(QStringLiteral("--resampling takes auto, average, bilinear or nearest"));
    options.resampling = *method;
    bool ok = true;
    // The comma expression runs the conversion first, so that ok is set before it is tested.
    // "--band x" fails on ok, "--band 0" converts but fails the range test; without --band the
    // field keeps its initial value.
    if (parser.isSet(band) && ((options.band = parser.value(band).toInt(&ok)), !ok || options.band < 1))
        return usageError(QStringLiteral("--band takes a band number from 1"));
    if (parser.isSet(fill)) {
        // Converted as an int so that the range test sees the real number: 40000 is refused here,
        // where a direct cast to 16 bits would turn it into -25536. "1.5" is no whole number and
        // fails on ok.
        const int height = parser.value(fill).toInt(&ok);
        if (!ok || height < std::numeric_limits<std::int16_t>::min() || height > std::numeric_limits<std::int16_t>::max())
            return usageError(QStringLiteral("--fill takes a whole height from -32768 to 32767"));
        options.fill = static_cast<std::int16_t>(height);
    }
    result.action = ImportCommandLine::Action::Import;
    // Kept as a string and not a path, since it may be a GDAL dataset name.
    result.input = localPath(files[0]).string();
    result.output = localPath(files[1]);
    return result;
}

int runImportCommand(const QStringList& arguments, std::FILE* out, std::ostream& err, bool outIsTerminal) {
    ImportCommandLine command = parseImportCommandLine(arguments);
    // Only Import leaves the switch; the other actions return their exit status from within it.
    switch (command.action) {
    case ImportCommandLine::Action::ShowHelp:
    case ImportCommandLine::Action::ShowVersion:
        return showCommandText(ImportProgramName, out, command.message, err);
    case ImportCommandLine::Action::UsageError:
        return refuseCommandLine(ImportProgramName, command.message, importUsageLine(), err);
    case ImportCommandLine::Action::Import:
        break;
    }
    command.options.progress = outIsTerminal;
    // Flushes out before writing to err, because the two are buffered separately and the bar could
    // otherwise appear after the message. Returns the exit status, so that a handler can report
    // and return in one statement.
    auto refused = [&](const std::string& message) {
        // After the progress bar, on a line of its own.
        if (command.options.progress) std::fflush(out);
        if (command.options.progress) err << '\n';
        reportFailure(ImportProgramName, message, err);
        return 1;
    };
    // bad_alloc derives from std::exception, so its handler must come first to give the plainer
    // message. Anything not derived from std::exception passes through to the caller.
    try {
        importElevation(command.input, command.output, command.options);
    } catch (const std::bad_alloc&) {
        return refused("out of memory");
    } catch (const std::exception& failure) {
        return refused(failure.what());
    }
    return 0;
}

}  // namespace quorvel
