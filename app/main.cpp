#include "fatal_error.h"
#include "map_settings.h"
#include "map_window.h"
#include "quorvel_application.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* HelpText =
    "Usage: quorvel [--help | --version]\n"
    "Draws coloured relief maps of the whole Earth from an ETOPO5 elevation file.\n"
    "\n"
    "The program takes no arguments. It reads the first file of the current folder whose\n"
    "name matches etopo5*.* (without regard to case): a name that holds \".dat\" is read\n"
    "as 2160 big-endian rows of 4320 heights, any other as 2160 little-endian rows of\n"
    "4321 heights from 180W to 180E. Saved maps go into the folder Maps of the current\n"
    "folder. Without such a file it says where to put one and ends.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n";

// Answered before the application object exists: it would connect to a display first,
// and a terminal or a build machine has none.
bool answeredFromCommandLine(int argc, char** argv) {
    if (argc != 2) return false;
    const char* argument = argv[1];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::fputs(HelpText, stdout);
        return true;
    }
    if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
        std::printf("quorvel %s\n", QUORVEL_VERSION);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredFromCommandLine(argc, argv)) return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    quorvel::QuorvelApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QUORVEL_APP_ID);
    quorvel::MapSettings settings;
    try {
        quorvel::MapWindow window(settings);
        if (!window.Form_Load()) return EXIT_FAILURE;
        window.showMaximized();
        return app.exec();
    } catch (const std::exception& error) {
        quorvel::reportFatalError(error);
    }
}
