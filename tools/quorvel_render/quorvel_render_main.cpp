#include "headless_render.h"
#include "qt_paths.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // No display is opened.
    QCoreApplication app(argc, argv);
    // The program needs no Qt plugin (its own writers make the pictures): none is
    // looked for, which for a small map once cost a fifth of the run.
    QCoreApplication::setLibraryPaths({});
    return quorvel::runCommandLine(quorvel::commandLineArguments(argc, argv), stdout, std::cerr,
                                   isatty(STDERR_FILENO) == 1);
}
