#pragma once

#include <optional>
#include <string>

namespace quorvel {

// What the command line asks of the program. It takes --help, --version and one grid
// file to open; the toolkit's own options (-platform, -display, -style, -session, ...)
// are left for the toolkit. Anything else is refused.
struct CommandLine {
    enum class Request { Run, Help, Version, Refused };
    Request request = Request::Run;
    std::string refused;  // the argument refused
    std::string platform;  // the toolkit's -platform, if given
    std::string display;   // the toolkit's -display, if given
    std::string gridFile;  // the grid to open, if given
};
CommandLine readCommandLine(int argc, const char* const argv[]);

// Why the program would have nowhere to show its window: no display server answers
// for the platform the toolkit will take. Nothing when one does, or when the platform
// draws without one. Asked before the toolkit starts, which would abort instead.
std::optional<std::string> missingDisplay(const CommandLine& line);

}  // namespace quorvel
