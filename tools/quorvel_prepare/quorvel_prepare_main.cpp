// quorvel-prepare: turns an elevation grid into a tiled GeoTIFF with overviews.
#include "prepare_command_line.h"
#include "qt_paths.h"

#include <QCoreApplication>

#include <clocale>
#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The numbers in the messages are written with a point, whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(quorvel::PrepareProgramName);
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);
    return quorvel::runPrepareCommand(quorvel::commandLineArguments(argc, argv), stdout, std::cerr,
                                      isatty(STDERR_FILENO) == 1);
}
