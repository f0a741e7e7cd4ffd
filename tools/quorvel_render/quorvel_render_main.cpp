#include "headless_render.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // Decodes the arguments as the system encodes file names; no display is opened.
    QCoreApplication app(argc, argv);
    return quorvel::runCommandLine(QCoreApplication::arguments(), std::cout, std::cerr,
                                   isatty(STDERR_FILENO) == 1);
}
