// etopo5-import: turns a global 5-minute netCDF elevation grid into an elevation file.
#include "etopo5_import.h"
#include "qt_paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

constexpr const char* Usage = "Usage: etopo5-import [--variable NAME] INPUT OUTPUT";
constexpr int Refused = 1;
constexpr int UsageError = 2;

int usageError(const QString& problem) {
    std::fprintf(stderr, "etopo5-import: %s\n%s\n", qPrintable(problem), Usage);
    return UsageError;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("etopo5-import");
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a 5-minute global netCDF elevation grid as an elevation file. The grid has\n"
        "4320 longitudes and either 2161 latitudes from pole to pole or 2160 from 90N down to\n"
        "5 minutes short of 90S, stored in either order. An OUTPUT name that holds \".dat\"\n"
        "(in any case) gets 4320 big-endian heights a row from 0 degrees east; any other name\n"
        "gets 4321 little-endian heights a row from 180W to 180E. Rows run from 90N\n"
        "southwards; a 90S row is left out. OUTPUT is replaced whole or not at all.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption variable(
        "variable", "The 2-D variable to read (default: the only one on latitude and longitude).",
        "NAME");
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption(help);
    parser.addOption(variable);
    parser.addPositionalArgument("INPUT", "The netCDF grid to read.");
    parser.addPositionalArgument("OUTPUT", "The elevation file to write; replaced whole.");

    if (!parser.parse(quorvel::commandLineArguments(argc, argv))) return usageError(parser.errorText());
    if (parser.isSet(version)) {
        std::printf("etopo5-import %s\n", QUORVEL_VERSION);
        return 0;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) return usageError("expected INPUT and OUTPUT");
    if (parser.isSet(variable) && parser.value(variable).isEmpty())
        return usageError("--variable needs a name");

    try {
        quorvel::importElevation(quorvel::localPath(files[0]), quorvel::localPath(files[1]),
                                 parser.value(variable).toStdString());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "etopo5-import: %s\n", failure.what());
        return Refused;
    }
    return 0;
}
