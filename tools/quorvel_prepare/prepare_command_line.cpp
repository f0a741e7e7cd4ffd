/*
 * Turns the arguments of quorvel-prepare into one action and carries it out.
 * parsePrepareCommandLine only decides: it prints nothing and returns the action with its text, or
 * with the paths and options of a run. runPrepareCommand acts on that result, attaches the
 * progress display to the options, calls prepareGrid and turns its exceptions into a message and
 * an exit status.
 */
#include "prepare_command_line.h"

#include "command_line.h"
#include "qt_paths.h"
#include "terminal_progress.h"

#include <QCommandLineParser>

#include <cmath>
#include <exception>
#include <new>

namespace quorvel {

namespace {

// Leaves input, output and options at their defaults; for this action the caller reads only the
// message.
PrepareCommandLine usageError(const QString& problem) {
    PrepareCommandLine result;
    result.action = PrepareCommandLine::Action::UsageError;
    result.message = problem.toStdString();
    return result;
}

}  // namespace

// Has no newline at its end; the help text adds its own.
std::string prepareUsageLine() {
    return std::string("Usage: ") + PrepareProgramName + " [--band N] [--compression deflate|zstd] INPUT OUTPUT.tif";
}

PrepareCommandLine parsePrepareCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes an elevation grid as a prepared grid: a GeoTIFF of 16-bit heights in metres,\n"
        "in tiles of 512 x 512, compressed, with internal overviews, each half the size of\n"
        "the one before, down to one at most 1024 columns wide, each cell the average of\n"
        "the 2 x 2 cells of the one before, cells without data left out. INPUT is any grid\n"
        "GDAL reads (GeoTIFF, netCDF, GRIB, Esri grids, VRT, ...), by its file name or a\n"
        "GDAL dataset name such as NETCDF:\"grid.nc\":elevation; global or regional, in\n"
        "longitudes and latitudes, no finer than one arc-second, its heights in metres,\n"
        "kilometres or feet. 16-bit heights in metres are copied as they are; others are\n"
        "converted to whole metres, halves rounded to even. Cells without data keep the\n"
        "input's no-data value (-32768 where that is no 16-bit value, and for a\n"
        "floating-point grid without one). OUTPUT keeps the input's geotransform and\n"
        "coordinate system (WGS 84 where it has none) and is replaced whole or not at all."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    const QCommandLineOption band(QStringLiteral("band"),
                                  QStringLiteral("The band to read, from 1 (default: the only one)."),
                                  QStringLiteral("N"));
    // With a default value, value() gives deflate when the option is absent, so the check of the
    // method below needs no separate case for that.
    const QCommandLineOption compression(
        QStringLiteral("compression"),
        QStringLiteral("How the tiles are compressed: deflate (the default) or zstd, both with the "
                       "horizontal predictor."),
        QStringLiteral("METHOD"), QStringLiteral("deflate"));
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(help);
    parser.addOption(band);
    parser.addOption(compression);
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The grid to read."));
    parser.addPositionalArgument(QStringLiteral("OUTPUT.tif"),
                                 QStringLiteral("The prepared grid to write; replaced whole."));

    // parse() reports a bad option through its result, where process() would print the error and
    // end the program itself.
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    PrepareCommandLine result;
    // Version and help are answered before the operands are checked, so both work without INPUT
    // and OUTPUT.tif. With both options given, the version wins.
    if (parser.isSet(version)) {
        result.action = PrepareCommandLine::Action::ShowVersion;
        result.message = std::string(PrepareProgramName) + " " QUORVEL_VERSION "\n";
        return result;
    }
    if (parser.isSet(help)) {
        // Qt's own text starts with its generic usage line; ours names every option.
        QString options = parser.helpText();
        // Removes everything up to and including the first newline. Without a newline indexOf
        // gives -1, so nothing is removed.
        options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
        result.action = PrepareCommandLine::Action::ShowHelp;
        result.message = prepareUsageLine() + "\n" + options.toStdString();
        return result;
    }
    // value() gives the last of several values, so without this check an earlier one would be
    // dropped silently.
    if (const auto repeated = repeatedOption(parser, {band, compression}))
        return usageError("--" + *repeated + " given more than once");
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) return usageError(QStringLiteral("expected INPUT and OUTPUT.tif"));
    // An empty argument still counts as a positional one, so the count above does not catch it.
    if (files[0].isEmpty()) return usageError(QStringLiteral("INPUT is empty"));
    if (files[1].isEmpty()) return usageError(QStringLiteral("OUTPUT.tif is empty"));

    PrepareOptions& options = result.options;
    bool ok = true;
    // The comma runs the conversion before ok is tested: abc clears ok, while 0 converts but is
    // below 1. Without --band the default in PrepareOptions stays.
    if (parser.isSet(band) && ((options.band = parser.value(band).toInt(&ok)), !ok || options.band < 1))
        return usageError(QStringLiteral("--band takes a band number from 1"));
    const QString method = parser.value(compression);
    // The comparison is exact, so ZSTD in capitals is refused.
    if (method == QLatin1String("deflate")) options.compression = Compression::Deflate;
    else if (method == QLatin1String("zstd")) options.compression = Compression::Zstd;
    else return usageError(QStringLiteral("--compression takes deflate or zstd"));
    result.action = PrepareCommandLine::Action::Prepare;
    result.input = localPath(files[0]).string();
    result.output = localPath(files[1]);
    return result;
}

int runPrepareCommand(const QStringList& arguments, std::FILE* out, std::ostream& err, bool errIsTerminal) {
    PrepareCommandLine command = parsePrepareCommandLine(arguments);
    switch (command.action) {
    case PrepareCommandLine::Action::ShowHelp:
    case PrepareCommandLine::Action::ShowVersion:
        return showCommandText(PrepareProgramName, out, command.message, err);
    case PrepareCommandLine::Action::UsageError:
        return refuseCommandLine(PrepareProgramName, command.message, prepareUsageLine(), err);
    case PrepareCommandLine::Action::Prepare:
        break;
    }
    TerminalProgress progress(errIsTerminal ? &err : nullptr);
    command.options.progress = [&](double done) {
        // Rounds down, so 0.999 shows as 99% and 100% appears only once the last strip is written.
        // The lambda refers to the local progress, which outlives the call of prepareGrid.
        progress.show(std::to_string(static_cast<int>(std::floor(done * 100))) + "%");
    };
    try {
        prepareGrid(command.input, command.output, command.options);
    } catch (const std::bad_alloc&) {
        progress.endLine();
        reportFailure(PrepareProgramName, "out of memory", err);
        return 1;
    } catch (const std::exception& failure) {
        progress.endLine();
        reportFailure(PrepareProgramName, failure.what(), err);
        return 1;
    }
    progress.endLine();
    return 0;
}

}  // namespace quorvel
