// What the program does before its window system starts: the command line it takes
// and refuses, and a clear word, not the toolkit's abort, when there is no display.
#include "shell_command.h"
#include "start_checks.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <vector>

namespace quorvel::test {
namespace {

// Each row goes straight to readCommandLine in this process, with no program started. The rows
// cover a toolkit option's value given as the next argument or joined by an equals sign, and one
// or two leading dashes.
TEST(StartChecksTest, TakesHelpVersionAndTheToolkitsOptionsAndRefusesTheRest) {
    using Request = CommandLine::Request;
    struct Case {
        std::vector<const char*> arguments;
        Request request;
        const char* platform;
        const char* display;
        // The default lets a row that expects no file stop after the display.
        const char* gridFile = "";
    };
    for (const Case& c : std::vector<Case>{
             {{}, Request::Run, "", ""},
             {{"-style", "fusion", "etopo5.raw"}, Request::Run, "", "", "etopo5.raw"},
             {{"--help"}, Request::Help, "", ""},
             {{"-v"}, Request::Version, "", ""},
             {{"-platform", "offscreen", "-style=fusion", "-reverse"}, Request::Run, "offscreen", ""},
             {{"--display", ":3", "-session", "abc"}, Request::Run, "", ":3"},
             {{"-platform=xcb", "--no-such-option"}, Request::Refused, "xcb", ""},
             {{"etopo5.raw", "second.tif"}, Request::Refused, "", ""},
             {{"-reverse=yes"}, Request::Refused, "", ""},
             {{"-"}, Request::Refused, "", ""},
         }) {
        // The program's name takes the first place, so the row with "-v" passes a count of 2. No
        // null pointer ends the array: the count alone bounds it.
        std::vector<const char*> argv{"quorvel"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = readCommandLine(static_cast<int>(argv.size()), argv.data());
        // The last argument labels failures and is also the word a refused row expects back, so a
        // new refused row must end with its offending argument.
        const std::string where = c.arguments.empty() ? "(none)" : c.arguments.back();
        EXPECT_EQ(line.request, c.request) << where;
        EXPECT_EQ(line.platform, c.platform) << where;
        EXPECT_EQ(line.display, c.display) << where;
        // A refused row such as "etopo5.raw" with "second.tif" says nothing of the file, so
        // gridFile is compared for Run alone.
        if (c.request == Request::Run) {
            EXPECT_EQ(line.gridFile, c.gridFile) << where;
        }
        if (c.request == Request::Refused) {
            EXPECT_EQ(line.refused, where);
        }
    }
}

// The program itself, in an environment of the case's making.
TEST(StartChecksTest, ProgramSaysWhyItCannotStartAndEndsWithItsStatus) {
    // Both strings are pasted unquoted into a shell command: the shell splits them and expands the
    // printf in them. A non-empty environment must end with a space.
    struct Case {
        const char* environment;
        const char* arguments;
        int status;
        const char* says;
    };
    TempFolder folder;
    // Takes away what the tester's own session sets, or a desktop's DISPLAY would reach the rows
    // that expect none. The row's assignments come after it, so they still hold.
    const std::string clean = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE ";
    for (const Case& c : std::vector<Case>{
             {"", "", 1, "quorvel: no display found: DISPLAY is not set\n"},
             {"DISPLAY=:4093 ", "", 1, "quorvel: no display found: the X server :4093 does not answer\n"},
             {"XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/nonexistent ", "", 1,
              "quorvel: no display found: DISPLAY is not set\n"},
             {"QT_QPA_PLATFORM=no-such-platform ", "", 1, "quorvel: no display found: "},
             {"", "--no-such-option", 2,
              "quorvel: unknown option '--no-such-option'\nUsage: quorvel [--help | --version] [FILE]\n"},
             {"QT_QPA_PLATFORM=offscreen ", "etopo5.raw etopo5.dat", 2, "quorvel: unexpected argument 'etopo5.dat'\n"},
             // What the terminal is given shows control bytes escaped: an escape sequence
             // in a name would otherwise retitle or clear it.
             {"", "grid.tif \"$(printf 'a\\033]0;owned\\007.raw')\"", 2,
              "quorvel: unexpected argument 'a\\x1b]0;owned\\x07.raw'\nUsage: quorvel [--help | --version] [FILE]\n"},
             {"DISPLAY=\"$(printf ':4093\\033[2J')\" ", "", 1,
              "quorvel: no display found: the X server :4093\\x1b[2J does not answer\n"},
         }) {
        // The cd puts the stderr file in the temporary folder. Should the program start after all,
        // timeout ends it after 20 seconds with status 124, which no row expects.
        const std::string command = "cd " + quoted(folder.path().string()) + " && " + clean + c.environment +
                                    "timeout 20 " + quoted(QUORVEL_COMMAND) + " " + c.arguments +
                                    " </dev/null >/dev/null 2>stderr";
        // This is a wait status, not the exit code, hence the macros below.
        const int status = std::system(command.c_str());
        const std::string said = textOf(folder / "stderr");
        SCOPED_TRACE(std::string(c.environment) + c.arguments);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << said;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << said;
        // A part of the output is enough, so a row may give just the start of a message.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("Aborted"), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvel::test
