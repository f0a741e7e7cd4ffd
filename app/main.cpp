/*
 * Answers help, version and refused command lines first, then checks that a display can be
 * reached, and only after that builds the application object, the settings and the window. The
 * order matters because each stage can end the run with its own exit status before the next one
 * needs more of the system. The parsed command line feeds the first two stages and hands the
 * optional grid file to the window. A message handler stands guard only while the application
 * object is being constructed.
 */
#include "command_line.h"
#include "fatal_error.h"
#include "map_settings.h"
#include "map_window.h"
#include "quorvel_application.h"
#include "start_checks.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* ProgramName = "quorvel";
constexpr const char* UsageLine = "Usage: quorvel [--help | --version] [FILE]\n";

constexpr const char* HelpText =
    "Draws coloured relief maps of the whole Earth from an ETOPO5 elevation file.\n"
    "\n"
    "Without FILE it reads the first file of the current folder whose name matches\n"
    "etopo5*.* (without regard to case): a name that holds \".dat\" is read as 2160\n"
    "big-endian rows of 4320 heights, any other as 2160 little-endian rows of 4321\n"
    "heights from 180W to 180E. Saved maps go into the folder Maps of the current\n"
    "folder. Without such a file it says where to put one and ends.\n"
    "\n"
    "FILE is a grid to open instead, as File > Open Grid does: an ETOPO5 file by either\n"
    "name, or an elevation raster GDAL reads (GeoTIFF, netCDF, ...). One that cannot be\n"
    "read is named in a message, and the current folder's ETOPO5 file is taken.\n"
    "\n"
    "Without a display it says so and exits with status 1; an unknown option or a\n"
    "second FILE is refused with status 2. Qt's own options (-platform, -display, -style,\n"
    "-session, ...) are passed on to Qt.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n";

// A display that passed the check but still cannot be used (a platform plugin missing,
// a server that goes away): the toolkit would abort. It says so and ends instead.
QtMessageHandler toolkitHandler = nullptr;
// Passes every message that is not fatal to the handler that was installed before. The null test
// matters because toolkitHandler is assigned only after qInstallMessageHandler has already put
// this function in place.
void refuseFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (toolkitHandler) toolkitHandler(type, context, message);
        return;
    }
    // Only the first line of the toolkit's message is kept, so the reason fits on one line.
    const std::string reason = message.section(QLatin1Char('\n'), 0, 0).toStdString();
    quorvel::reportFailure(ProgramName, "no display found: " + reason, std::cerr);
    // _exit runs no destructors or exit handlers and flushes no stdio buffers, so stderr is
    // flushed by hand first.
    std::fflush(stderr);
    ::_exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the application object exists: it would connect to a display first,
    // and a terminal or a build machine has none.
    const quorvel::CommandLine line = quorvel::readCommandLine(argc, argv);
    switch (line.request) {
    case quorvel::CommandLine::Request::Help:
        std::fputs(UsageLine, stdout);
        std::fputs(HelpText, stdout);
        // Output to a full disk or a closed pipe may fail only when the buffer is flushed, so the
        // flush decides the exit status.
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case quorvel::CommandLine::Request::Version:
        std::printf("quorvel %s\n", QUORVEL_VERSION);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    case quorvel::CommandLine::Request::Refused:
        quorvel::reportFailure(ProgramName,
                               std::string(line.refused.front() == '-' ? "unknown option" : "unexpected argument") +
                                   " '" + line.refused + "'",
                               std::cerr);
        std::fputs(UsageLine, stderr);
        std::fputs("Try 'quorvel --help' for more.\n", stderr);
        return 2;
    case quorvel::CommandLine::Request::Run:
        break;
    }
    if (const auto missing = quorvel::missingDisplay(line)) {
        quorvel::reportFailure(ProgramName, *missing, std::cerr);
        return EXIT_FAILURE;
    }

    toolkitHandler = qInstallMessageHandler(refuseFatal);
    quorvel::QuorvelApplication app(argc, argv);
    // The earlier handler returns once construction is over, so that a later fatal message is not
    // reported as a missing display.
    qInstallMessageHandler(toolkitHandler);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QUORVEL_APP_ID);
    // Declared before the window, which is built from it, and so destroyed after it.
    quorvel::MapSettings settings;
    try {
        quorvel::MapWindow window(settings);
        const std::optional<std::filesystem::path> grid =
            line.gridFile.empty() ? std::nullopt : std::optional<std::filesystem::path>(line.gridFile);
        // A false result ends the program before the window is shown or the event loop starts.
        if (!window.startUp(grid)) return EXIT_FAILURE;
        window.showMaximized();
        return app.exec();
    } catch (const std::exception& error) {
        quorvel::reportFatalError(error);
    }
}
