#include "mounted_folder.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> OldBytes{'o', 'l', 'd'};

bool isRoot() { return ::geteuid() == 0; }

struct ToolRun {
    int exitCode = -1;
    std::string err;
};

// Runs a tool under a time limit, so that a tool that hangs fails instead of stalling
// the run; fileLimitBlocks, when given, limits the size of the files it writes.
ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
            const fs::path& logFolder, int fileLimitBlocks = 0) {
    std::string command = fileLimitBlocks ? "ulimit -f " + std::to_string(fileLimitBlocks) + "; " : "";
    command += "exec timeout 30 " + quoted(program);
    for (const auto& argument : arguments) command += " " + quoted(argument);
    command += " </dev/null >/dev/null 2>" + quoted(logFolder / "stderr");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(logFolder / "stderr")};
}

struct Tool {
    const char* name;
    std::string program;
    const char* outputName;
    // Writes an input the tool accepts into folder and returns it; empty when the
    // machine has none.
    std::function<fs::path(const fs::path& folder)> input;
};

fs::path elevationInput(const fs::path& folder) {
    const auto file = folder / "etopo5.raw";
    writeElevationFile(file, false, 2160, [](int record, int cell) { return (record * 31 + cell) % 5000 - 2500; });
    return file;
}

fs::path realGrid(const fs::path&) { return fs::exists(REAL_ETOPO5_GRID) ? fs::path(REAL_ETOPO5_GRID) : fs::path(); }

const Tool Render{"quorvel-render", QUORVEL_RENDER_COMMAND, "out.bmp", elevationInput};
const Tool Import{"etopo5-import", ETOPO5_IMPORT_COMMAND, "out.raw", realGrid};

std::vector<std::string> argumentsFor(const Tool& tool, const fs::path& input, const fs::path& output) {
    if (&tool == &Render) return {"--size", "640x320", "--output", output.string(), input.string()};
    return {input.string(), output.string()};
}

fs::path node(const fs::path& at, mode_t kind, dev_t device = 0) {
    if (::mknod(at.c_str(), kind | 0600, device) != 0)
        ADD_FAILURE() << "mknod " << at << ": " << std::strerror(errno);
    return at;
}

// What stands where the tool is told to write, and what must come of it.
struct OutputFault {
    const char* name;
    bool needsRoot;
    // Prepares folder/"disk"/<output name> and returns the file whose bytes must stay
    // (or, for a case that succeeds, be replaced); the guard keeps a mount alive.
    std::function<fs::path(const fs::path& disk, const std::string& outputName,
                           std::unique_ptr<MountedFolder>& guard)>
        prepare;
    int fileLimitBlocks;
    const char* reason;  // empty: the output is written
};

void PrintTo(const OutputFault& c, std::ostream* os) { *os << c.name; }

fs::path existing(const fs::path& disk, const std::string& name) {
    writeBytes(disk / name, OldBytes);
    return disk / name;
}

const OutputFault outputFaults[] = {
    {"FullDisk", true,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>& guard) {
         guard = std::make_unique<MountedFolder>(disk, "size=256k");
         return existing(disk, name);
     },
     0, "No space left on device"},
    {"FileSizeLimit", false,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>&) { return existing(disk, name); },
     100, "File too large"},
    {"ReadOnlyFolder", false,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>& guard) {
         if (isRoot()) {
             guard = std::make_unique<MountedFolder>(disk, "size=4m");
             const auto kept = existing(disk, name);
             if (!guard->makeReadOnly(true)) ADD_FAILURE() << "cannot make the folder read-only";
             return kept;
         }
         const auto kept = existing(disk, name);
         fs::permissions(disk, fs::perms::owner_read | fs::perms::owner_exec);
         return kept;
     },
     0, "cannot create a temporary file beside it"},
    {"LinkToARegularFile", false,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>&) {
         const auto real = existing(disk, "real");
         fs::create_symlink("real", disk / name);
         return real;
     },
     0, ""},
    {"LinkToACharacterDevice", true,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>&) {
         const auto full = node(disk / "full", S_IFCHR, makedev(1, 7));
         fs::create_symlink("full", disk / name);
         return full;
     },
     0, "it is a link to a character device, not a regular file"},
    {"Fifo", false,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>&) {
         return node(disk / name, S_IFIFO);
     },
     0, "it is a FIFO, not a regular file"},
    {"Folder", false,
     [](const fs::path& disk, const std::string& name, std::unique_ptr<MountedFolder>&) {
         fs::create_directory(disk / name);
         return disk / name;
     },
     0, "it is a folder, not a regular file"},
};

class OutputFaults : public ::testing::TestWithParam<std::tuple<const Tool*, OutputFault>> {};

// A fault where the output goes exits 1 with the system's reason and the output's name,
// and leaves what was there byte for byte, with nothing beside it; a link to a file
// replaces that file and stays a link.
TEST_P(OutputFaults, ExitOneAndLeaveTheOutputAlone) {
    const auto& [tool, fault] = GetParam();
    if (fault.needsRoot && !isRoot()) GTEST_SKIP() << "needs root (mount, mknod)";
    TempFolder folder;
    const auto input = tool->input(folder.path());
    if (input.empty()) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
    const auto disk = folder / "disk";
    fs::create_directory(disk);
    std::unique_ptr<MountedFolder> guard;
    const fs::path kept = fault.prepare(disk, tool->outputName, guard);
    if (guard && !guard->mounted()) GTEST_SKIP() << "cannot mount here: " << guard->problem();
    const auto kind = fs::symlink_status(kept).type();
    const auto before = namesIn(disk);

    const auto output = disk / tool->outputName;
    const ToolRun run = runTool(tool->program, argumentsFor(*tool, input, output), folder.path(), fault.fileLimitBlocks);
    std::error_code ignored;  // a read-only mount keeps its permissions
    fs::permissions(disk, fs::perms::owner_all, ignored);

    EXPECT_EQ(namesIn(disk), before);
    EXPECT_EQ(fs::symlink_status(kept).type(), kind);
    if (*fault.reason) {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(output.string() + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(fault.reason), std::string::npos) << run.err;
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(readBytes(kept), OldBytes);
        }
    } else {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(readBytes(kept), OldBytes);
        EXPECT_TRUE(fs::is_symlink(output));
    }
}

INSTANTIATE_TEST_SUITE_P(BothTools, OutputFaults,
                         ::testing::Combine(::testing::Values(&Render, &Import), ::testing::ValuesIn(outputFaults)),
                         [](const auto& info) {
                             std::string tool = std::get<0>(info.param) == &Render ? "Render" : "Import";
                             return tool + "_" + std::get<1>(info.param).name;
                         });

struct InputFault {
    const char* name;
    bool needsRoot;
    std::function<fs::path(const fs::path& folder)> make;
    const char* renderReason;
    const char* importReason;
};

void PrintTo(const InputFault& c, std::ostream* os) { *os << c.name; }

const InputFault inputFaults[] = {
    {"Fifo", false, [](const fs::path& f) { return node(f / "etopo5.raw", S_IFIFO); }, "Path/File access error",
     "it is a FIFO, not a regular file"},
    {"Folder", false,
     [](const fs::path& f) {
         fs::create_directory(f / "etopo5.raw");
         return f / "etopo5.raw";
     },
     "Path/File access error", "it is a folder, not a regular file"},
    // The very node /dev/zero is, which would read for ever.
    {"CharacterDevice", true, [](const fs::path& f) { return node(f / "etopo5.raw", S_IFCHR, makedev(1, 5)); },
     "Path/File access error", "it is a character device, not a regular file"},
};

class InputFaults : public ::testing::TestWithParam<std::tuple<const Tool*, InputFault>> {};

// Anything but a regular file as the input is refused at once, never waited on.
TEST_P(InputFaults, AreRefusedAtOnce) {
    const auto& [tool, fault] = GetParam();
    if (fault.needsRoot && !isRoot()) GTEST_SKIP() << "mknod needs root";
    TempFolder folder;
    const auto input = fault.make(folder.path());
    const auto output = folder / tool->outputName;
    const ToolRun run = runTool(tool->program, argumentsFor(*tool, input, output), folder.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(input.string() + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(tool == &Render ? fault.renderReason : fault.importReason), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(BothTools, InputFaults,
                         ::testing::Combine(::testing::Values(&Render, &Import), ::testing::ValuesIn(inputFaults)),
                         [](const auto& info) {
                             std::string tool = std::get<0>(info.param) == &Render ? "Render" : "Import";
                             return tool + "_" + std::get<1>(info.param).name;
                         });

// The real grid cut short anywhere, in the coordinates or in the heights, is refused as
// such; the elevation file made before from the whole grid stays as it was.
TEST(CutGrid, IsRefusedAndTheEarlierOutputKept) {
    if (!fs::exists(REAL_ETOPO5_GRID)) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
    TempFolder folder;
    const auto output = folder / "etopo5.raw";
    ASSERT_EQ(runTool(Import.program, {REAL_ETOPO5_GRID, output.string()}, folder.path()).exitCode, 0);
    const auto whole = readBytes(output);
    const auto grid = readBytes(REAL_ETOPO5_GRID);
    // Inside the longitudes, inside the latitudes, at the start of the heights, then
    // ever closer to the end of the file.
    for (std::size_t length : {std::size_t{20'000}, std::size_t{45'000}, std::size_t{60'000},
                               std::size_t{1'000'000}, std::size_t{20'000'000}, grid.size() - 164, grid.size() - 1}) {
        SCOPED_TRACE(length);
        const auto cut = folder / "cut.cdf";
        writeBytes(cut, std::vector<std::uint8_t>(grid.begin(), grid.begin() + static_cast<std::ptrdiff_t>(length)));
        const ToolRun run = runTool(Import.program, {cut.string(), output.string()}, folder.path());
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(cut.string() + ": it is cut short"), std::string::npos) << run.err;
        EXPECT_EQ(readBytes(output), whole);
    }
}

// Names that are not valid UTF-8 reach the very files they name, as input and output.
TEST(ToolNames, ThatAreNotUtf8AreReadAndWritten) {
    for (const Tool* tool : {&Render, &Import}) {
        SCOPED_TRACE(tool->name);
        TempFolder folder;
        const auto source = tool->input(folder.path());
        if (source.empty()) GTEST_SKIP() << "the real grid is not installed: " << REAL_ETOPO5_GRID;
        const auto input = folder / "etopo5 \xe9t\xe9.in";
        fs::copy_file(source, input);
        const auto output = folder / ("\xe9" + std::string(tool->outputName));
        const ToolRun run = runTool(tool->program, argumentsFor(*tool, input, output), folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(output));
    }
}

}  // namespace
}  // namespace quorvel::test
