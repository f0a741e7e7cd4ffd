// etopo5-import: turns a global longitude-latitude elevation grid into an elevation file.
#include "import_command_line.h"
#include "qt_paths.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(quorvel::ImportProgramName);
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);
    return quorvel::runImportCommand(quorvel::commandLineArguments(argc, argv), stdout, std::cerr,
                                     isatty(STDOUT_FILENO) == 1);
}
