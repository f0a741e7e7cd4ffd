// etopo5-import: turns a global longitude-latitude elevation grid into an elevation file.
#include "import_command_line.h"
#include "qt_paths.h"

#include <QCoreApplication>

#include <clocale>
#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Qt takes the user's locale from the environment; the numbers in the messages are
    // written with a point, as the options take them, whatever that locale writes.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(quorvel::ImportProgramName);
    QCoreApplication::setApplicationVersion(QUORVEL_VERSION);
    return quorvel::runImportCommand(quorvel::commandLineArguments(argc, argv), stdout, std::cerr,
                                     isatty(STDOUT_FILENO) == 1);
}
