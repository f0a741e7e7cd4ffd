#include "headless_render.h"
#include "qt_paths.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // No display is opened.
    QCoreApplication app(argc, argv);
    // BMP and PNG are built into QtGui. Without this every image plugin would be loaded
    // on the first write, which for a small map costs a fifth of the run.
    QCoreApplication::setLibraryPaths({});
    return quorvel::runCommandLine(quorvel::commandLineArguments(argc, argv), stdout, std::cerr,
                                   isatty(STDERR_FILENO) == 1);
}
