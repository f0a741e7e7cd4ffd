#pragma once

#include "prepare_grid.h"

#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

namespace quorvel {

inline constexpr const char* PrepareProgramName = "quorvel-prepare";

struct PrepareCommandLine {
    enum class Action { Prepare, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    std::string input;  // a file or a GDAL dataset name, as GDAL takes it
    std::filesystem::path output;
    PrepareOptions options;  // progress is the caller's to set: it knows the terminal
    std::string message;     // the help text or the version line, both ending in a newline; or what is wrong
};

// arguments as the process received them, the program's own name first.
PrepareCommandLine parsePrepareCommandLine(const QStringList& arguments);

// The one usage line: usage errors show it, the help starts with it, and the manual
// page's synopsis is made from the help.
std::string prepareUsageLine();

// The command: exit status 0, 1 when the grid was refused or the file could not be
// written (the reason on err), or 2 for a usage error. Help and version go to out; the
// part done goes to err when err is a terminal.
int runPrepareCommand(const QStringList& arguments, std::FILE* out, std::ostream& err, bool errIsTerminal);

}  // namespace quorvel
