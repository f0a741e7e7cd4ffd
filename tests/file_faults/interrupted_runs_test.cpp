// Runs stopped at the worst moment, held there by the fault shim: a termination signal
// during the flush or the renames, a second run over the same files meanwhile, a rename
// that fails half way through a set. The output stays whole (old or new, never a mix),
// and no temporary file is left.
#include "shell_command.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <sstream>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> OldBytes{'o', 'l', 'd'};

fs::path elevationFile(const fs::path& folder) {
    const auto file = folder / "etopo5.raw";
    writeElevationFile(file, false, 2160, [](int record, int cell) { return (record * 31 + cell) % 5000 - 2500; });
    return file;
}

// A set of a picture and its world files into folder/out, or into the folder given.
std::vector<std::string> renderArguments(const fs::path& folder, const char* size, const char* into = "out") {
    return {"--world-file", "--size", size, "--output", (folder / into / "map.bmp").string(),
            (folder / "etopo5.raw").string()};
}

const std::vector<std::string> SetNames{"map.bmp", "map.bmp.aux.xml", "map.bpw", "map.prj"};

struct Interruption {
    const char* name;
    bool import;
    const char* stallAt;  // QUORVEL_SHIM_STALL
    bool unnamedFiles;    // the file system has O_TMPFILE
    bool replaced;        // the signal waits for the renames, which put the new files in place
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

const Interruption interruptions[] = {
    {"ImportDuringTheFlush", true, "fdatasync", true, false},
    {"ImportDuringTheFlushWithoutUnnamedFiles", true, "fdatasync", false, false},
    {"RenderWhileTheFlushedFileIsNamed", false, "linkat:2", true, false},
    {"RenderDuringTheSecondFlush", false, "fdatasync:2", false, false},
    {"RenderBetweenTheRenamesOfTheSet", false, "rename:2", true, true},
};

class Interrupted : public ::testing::TestWithParam<std::tuple<Interruption, int>> {};

// The signal ends the run with its own status, as it would without the program's
// handler; the files are the old set or the whole new one, and nothing else is left.
TEST_P(Interrupted, LeavesNothingBehindAndTheOutputWhole) {
    const auto& [c, sig] = GetParam();
    TempFolder folder;
    fs::create_directory(folder / "out");
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;
    if (c.import) {
        if (!fs::exists(REAL_ETOPO5_GRID)) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
        arguments = {REAL_ETOPO5_GRID, (folder / "out" / "etopo5.raw").string()};
        outputs = {"etopo5.raw"};
    } else {
        elevationFile(folder.path());
        arguments = renderArguments(folder.path(), "640x320");
        outputs = SetNames;
    }
    for (const auto& name : outputs) writeBytes(folder / "out" / name, OldBytes);

    Environment shim{{"QUORVEL_SHIM_STALL", c.stallAt},
                     {"QUORVEL_SHIM_READY", (folder / "ready").string()},
                     {"QUORVEL_SHIM_GO", (folder / "go").string()}};
    if (!c.unnamedFiles) shim.emplace_back("QUORVEL_SHIM_NO_TMPFILE", "1");
    RunningTool tool(c.import ? ETOPO5_IMPORT_COMMAND : QUORVEL_RENDER_COMMAND, arguments, folder.path(),
                     withFaultShim(shim));
    ASSERT_TRUE(waitForFile(folder / "ready")) << "the run never reached " << c.stallAt;
    if (!c.unnamedFiles) {
        EXPECT_FALSE(temporariesIn(folder / "out").empty()) << "no named temporary file to remove";
    }
    tool.signal(sig);
    // The signal may be held until the renames are done: let the stalled call go on.
    writeBytes(folder / "go", {});
    const ToolRun run = tool.wait();

    EXPECT_EQ(run.signal, sig) << "exit " << run.exitCode << ": " << run.err;
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(namesIn(folder / "out"), outputs);
    for (const auto& name : outputs) EXPECT_EQ(readBytes(folder / "out" / name) != OldBytes, c.replaced) << name;
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Combine(::testing::ValuesIn(interruptions),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

// A signal that arrives as the first temporary file is given its name (by strace, at the
// very call that makes the name) finds the cleanup already in place: the name is
// removed and nothing is replaced. With unnamed files that call is the first linkat;
// without them the first open of a ".quorvel-" name, found by a first run's trace.
struct FirstName {
    const char* name;
    bool unnamedFiles;
};

void PrintTo(const FirstName& c, std::ostream* os) { *os << c.name; }

class SignalAtTheFirstName : public ::testing::TestWithParam<std::tuple<FirstName, int>> {};

// Which openat of the run (counted from 1) makes the first temporary file's name.
int openOfTheFirstTemporary(const fs::path& trace) {
    std::istringstream lines(textOf(trace));
    int opens = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("openat(")) continue;
        ++opens;
        if (line.find("/.quorvel-") != std::string::npos) return opens;
    }
    return 0;
}

TEST_P(SignalAtTheFirstName, LeavesNoTemporaryFile) {
    const auto& [c, sig] = GetParam();
    TempFolder folder;
    fs::create_directory(folder / "out");
    elevationFile(folder.path());
    for (const auto& name : SetNames) writeBytes(folder / "out" / name, OldBytes);
    if (std::string(STRACE_COMMAND).empty()) GTEST_SKIP() << "strace is not installed";
    // strace runs over the shim too, which leaves its files alone.
    Environment shim = c.unnamedFiles ? Environment{} : withFaultShim({{"QUORVEL_SHIM_NO_TMPFILE", "1"}});
    // A sanitizer build's leak check cannot run under ptrace; the other tests run it.
    auto asan = std::find_if(shim.begin(), shim.end(), [](const auto& e) { return e.first == "ASAN_OPTIONS"; });
    if (asan == shim.end()) asan = shim.insert(shim.end(), {"ASAN_OPTIONS", std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : ""});
    asan->second += (asan->second.empty() ? "" : ":") + std::string("detect_leaks=0");
    auto traced = [&](std::vector<std::string> injection) {
        std::vector<std::string> arguments{"-o", (folder / "trace").string()};
        arguments.insert(arguments.end(), injection.begin(), injection.end());
        arguments.push_back("--");
        arguments.push_back(QUORVEL_RENDER_COMMAND);
        const auto render = renderArguments(folder.path(), "640x320");
        arguments.insert(arguments.end(), render.begin(), render.end());
        return runTool(STRACE_COMMAND, arguments, folder.path(), shim);
    };
    std::string call = "linkat";
    int which = 1;
    if (!c.unnamedFiles) {
        const ToolRun plain = traced({"-e", "trace=openat"});
        if (plain.exitCode != 0) GTEST_SKIP() << "strace cannot trace here: " << plain.err;
        call = "openat";
        which = openOfTheFirstTemporary(folder / "trace");
        ASSERT_GT(which, 0) << "no temporary file was opened: " << textOf(folder / "trace");
        for (const auto& name : SetNames) writeBytes(folder / "out" / name, OldBytes);
    }
    const ToolRun run = traced({"-e", "trace=" + call, "-e",
                                "inject=" + call + ":signal=" + sigabbrev_np(sig) + ":when=" + std::to_string(which)});
    if (run.exitCode > 0 && run.err.find("ptrace") != std::string::npos) GTEST_SKIP() << "strace cannot trace here: " << run.err;
    ASSERT_NE(textOf(folder / "trace").find("/.quorvel-"), std::string::npos) << "the signal came before any name";

    EXPECT_EQ(run.signal, sig) << "exit " << run.exitCode << ": " << run.err;
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
    for (const auto& name : SetNames) EXPECT_EQ(readBytes(folder / "out" / name), OldBytes) << name;
}

const FirstName firstNames[] = {{"Linked", true}, {"OpenedWithTheName", false}};

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtTheFirstName,
                         ::testing::Combine(::testing::ValuesIn(firstNames), ::testing::Values(SIGTERM, SIGQUIT)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

// A signal the user's shell or nohup ignores stays ignored: the run goes on and ends well.
TEST(Interrupted, AnIgnoredSignalStaysIgnored) {
    TempFolder folder;
    fs::create_directory(folder / "out");
    elevationFile(folder.path());
    const auto command = "trap '' HUP; exec " + quoted(QUORVEL_RENDER_COMMAND);
    std::string words;
    for (const auto& argument : renderArguments(folder.path(), "640x320")) words += " " + quoted(argument);
    RunningTool tool("/bin/sh", {"-c", command + words}, folder.path(),
                     withFaultShim({{"QUORVEL_SHIM_STALL", "fdatasync"},
                                    {"QUORVEL_SHIM_READY", (folder / "ready").string()},
                                    {"QUORVEL_SHIM_GO", (folder / "go").string()}}));
    ASSERT_TRUE(waitForFile(folder / "ready"));
    tool.signal(SIGHUP);
    writeBytes(folder / "go", {});
    const ToolRun run = tool.wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(namesIn(folder / "out"), SetNames);
}

std::string firstLine(const fs::path& file) {
    std::istringstream text(textOf(file));
    std::string line;
    std::getline(text, line);
    return line;
}

// Two runs over the same set: the second waits for the first one's renames, so the set
// ends up wholly the second's, never one run's picture with the other's world file.
TEST(ConcurrentRuns, ReplaceTheSetOneAfterTheOther) {
    TempFolder folder;
    fs::create_directory(folder / "out");
    elevationFile(folder.path());
    // Each run's own set, made apart, to tell whose files stand in the end.
    fs::create_directory(folder / "small");
    fs::create_directory(folder / "large");
    for (const auto& [size, where] : {std::pair{"640x320", "small"}, std::pair{"800x400", "large"}})
        ASSERT_EQ(runTool(QUORVEL_RENDER_COMMAND, renderArguments(folder.path(), size, where), folder.path()).exitCode, 0);
    RunningTool first(QUORVEL_RENDER_COMMAND, renderArguments(folder.path(), "640x320"), folder.path(),
                      withFaultShim({{"QUORVEL_SHIM_STALL", "rename:2"},
                                     {"QUORVEL_SHIM_READY", (folder / "ready").string()},
                                     {"QUORVEL_SHIM_GO", (folder / "go").string()}}));
    ASSERT_TRUE(waitForFile(folder / "ready")) << "the first run never reached its second rename";
    TempFolder second;  // its own folder for its output files
    RunningTool other(QUORVEL_RENDER_COMMAND, renderArguments(folder.path(), "800x400"), second.path(),
                      withFaultShim({{"QUORVEL_SHIM_FLOCK_MARK", (folder / "locking").string()}}));
    ASSERT_TRUE(waitForFile(folder / "locking")) << "the second run never came to its renames";
    EXPECT_FALSE(other.finished()) << "the second run renamed while the first was half way";
    writeBytes(folder / "go", {});
    EXPECT_EQ(first.wait().exitCode, 0);
    EXPECT_EQ(other.wait().exitCode, 0);
    for (const auto& name : SetNames) EXPECT_EQ(readBytes(folder / "out" / name), readBytes(folder / "large" / name)) << name;
    EXPECT_NE(firstLine(folder / "out" / "map.bpw"), firstLine(folder / "small" / "map.bpw"));
}

// A rename that fails after the picture's says so: the picture is new, the world file and
// the .prj still the old ones, and the message names both.
TEST(HalfRenamedSet, SaysWhichFilesWereReplaced) {
    TempFolder folder;
    fs::create_directory(folder / "out");
    elevationFile(folder.path());
    for (const auto& name : SetNames) writeBytes(folder / "out" / name, OldBytes);
    const ToolRun run = runTool(QUORVEL_RENDER_COMMAND, renderArguments(folder.path(), "640x320"), folder.path(),
                                withFaultShim({{"QUORVEL_SHIM_FAIL_RENAME", "2"}}));
    const auto out = folder / "out";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("quorvel-render: " + (out / "map.bpw").string() +
                           ": cannot put the new file in place: Input/output error; already replaced: " +
                           (out / "map.bmp").string() + "; not replaced: " + (out / "map.bpw").string() + " " +
                           (out / "map.prj").string() + " " + (out / "map.bmp.aux.xml").string()),
              std::string::npos)
        << run.err;
    EXPECT_NE(readBytes(out / "map.bmp"), OldBytes);
    EXPECT_EQ(readBytes(out / "map.bpw"), OldBytes);
    EXPECT_EQ(readBytes(out / "map.prj"), OldBytes);
    EXPECT_EQ(readBytes(out / "map.bmp.aux.xml"), OldBytes);
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::test
