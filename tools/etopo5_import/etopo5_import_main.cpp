// etopo5-import: turns a global longitude-latitude elevation grid into an elevation file.
#include "command_line.h"
#include "etopo5_import.h"
#include "qt_paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <unistd.h>

namespace {

// The one usage line: usage errors show it, the help starts with it, and the manual
// page's synopsis is made from the help.
constexpr const char* Usage =
    "Usage: etopo5-import [--resampling auto|average|bilinear|nearest] [--band N] [--fill HEIGHT] INPUT OUTPUT";
constexpr int Refused = 1;
constexpr int UsageError = 2;

int usageError(const QString& problem) {
    std::fprintf(stderr, "etopo5-import: %s\n%s\n", qPrintable(problem), Usage);
    return UsageError;
}

// Help and version into a full disk or a closed pipe fail like any other output.
int show(const std::string& text) {
    if (quorvel::writeWhole(stdout, text)) return 0;
    std::fprintf(stderr, "etopo5-import: cannot write to the standard output%s%s\n", errno ? ": " : "",
                 errno ? std::strerror(errno) : "");
    return Refused;
}

std::optional<quorvel::Resampling> resamplingNamed(const QString& name) {
    if (name == "auto") return quorvel::Resampling::Auto;
    if (name == "average") return quorvel::Resampling::Average;
    if (name == "bilinear") return quorvel::Resampling::Bilinear;
    if (name == "nearest") return quorvel::Resampling::Nearest;
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("etopo5-import");
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a global elevation grid as an elevation file. INPUT is any grid GDAL reads\n"
        "(GeoTIFF, netCDF, GRIB, Esri grids, VRT, ...), by its file name or a GDAL dataset\n"
        "name such as NETCDF:\"grid.nc\":elevation or /vsizip/grids.zip/grid.tif; it must\n"
        "cover the globe in longitudes and latitudes, its heights in metres, kilometres or\n"
        "feet. Its heights are resampled with GDAL's warper onto the 5-minute grid and\n"
        "rounded to whole metres, halves to even. An OUTPUT name that holds \".dat\" (in\n"
        "any case) gets 4320 big-endian heights a row from 0 degrees east; any other name\n"
        "gets 4321 little-endian heights a row from 180W to 180E. Rows run from 90N\n"
        "southwards in 2160 steps of 5 minutes. OUTPUT is replaced whole or not at all.");
    const QCommandLineOption help({"h", "help"}, "Displays this help.");
    const QCommandLineOption resampling(
        "resampling",
        "How heights are resampled: auto (the default: the area average for a finer grid, bilinear for a "
        "coarser one, a copy for a 5-minute one), average, bilinear or nearest.",
        "METHOD", "auto");
    const QCommandLineOption band("band", "The band to read, from 1 (default: the only one).", "N");
    const QCommandLineOption fill("fill", "The height of cells without data (default: refuse them).",
                                  "HEIGHT");
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(help);
    parser.addOption(resampling);
    parser.addOption(band);
    parser.addOption(fill);
    parser.addPositionalArgument("INPUT", "The global grid to read.");
    parser.addPositionalArgument("OUTPUT", "The elevation file to write; replaced whole.");

    if (!parser.parse(quorvel::commandLineArguments(argc, argv))) return usageError(parser.errorText());
    if (parser.isSet(version)) return show("etopo5-import " QUORVEL_VERSION "\n");
    if (parser.isSet(help)) {
        // Qt's own text starts with its generic usage line; ours names every option.
        QString options = parser.helpText();
        options.remove(0, options.indexOf(QLatin1Char('\n')) + 1);
        return show(std::string(Usage) + "\n" + options.toStdString());
    }
    if (const auto repeated = quorvel::repeatedOption(parser, {resampling, band, fill}))
        return usageError("--" + *repeated + " given more than once");
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) return usageError("expected INPUT and OUTPUT");
    if (files[0].isEmpty()) return usageError("INPUT is empty");
    if (files[1].isEmpty()) return usageError("OUTPUT is empty");

    quorvel::ImportOptions options;
    const auto method = resamplingNamed(parser.value(resampling));
    if (!method) return usageError("--resampling takes auto, average, bilinear or nearest");
    options.resampling = *method;
    bool ok = true;
    if (parser.isSet(band) && ((options.band = parser.value(band).toInt(&ok)), !ok || options.band < 1))
        return usageError("--band takes a band number from 1");
    if (parser.isSet(fill)) {
        const int height = parser.value(fill).toInt(&ok);
        if (!ok || height < std::numeric_limits<std::int16_t>::min() || height > std::numeric_limits<std::int16_t>::max())
            return usageError("--fill takes a whole height from -32768 to 32767");
        options.fill = static_cast<std::int16_t>(height);
    }
    options.progress = ::isatty(STDOUT_FILENO) != 0;

    const std::string input = quorvel::localPath(files[0]).string();
    auto refused = [&](const std::string& message) {
        if (options.progress) std::fflush(stdout);
        std::fprintf(stderr, "%setopo5-import: %s\n", options.progress ? "\n" : "", message.c_str());
        return Refused;
    };
    try {
        quorvel::importElevation(input, quorvel::localPath(files[1]), options);
    } catch (const std::bad_alloc&) {
        return refused("out of memory");
    } catch (const std::exception& failure) {
        return refused(failure.what());
    }
    return 0;
}
