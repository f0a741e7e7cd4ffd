#pragma once

#include "etopo5_import.h"

#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

namespace quorvel {

inline constexpr const char* ImportProgramName = "etopo5-import";

struct ImportCommandLine {
    enum class Action { Import, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    std::string input;  // a file or a GDAL dataset name, as GDAL takes it
    std::filesystem::path output;
    ImportOptions options;  // progress is the caller's to set: it knows the terminal
    std::string message;    // the help text or the version line, both ending in a newline; or what is wrong
};

// arguments as the process received them, the program's own name first.
ImportCommandLine parseImportCommandLine(const QStringList& arguments);

// The one usage line: usage errors show it, the help starts with it, and the manual
// page's synopsis is made from the help.
std::string importUsageLine();

// The command: exit status 0, 1 when the grid was refused or the file could not be
// written (the reason on err), or 2 for a usage error. Help and version go to out, and
// GDAL's progress bar too when out is a terminal.
int runImportCommand(const QStringList& arguments, std::FILE* out, std::ostream& err, bool outIsTerminal);

}  // namespace quorvel
