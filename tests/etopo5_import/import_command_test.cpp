#include "temp_folder.h"
#include "test_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with a time limit, so that a hang fails the test instead of stalling it.
Outcome runImport(const fs::path& folder, const std::vector<std::string>& arguments,
                  const std::string& program = ETOPO5_IMPORT_PROGRAM) {
    std::string command = "timeout 60 " + quoted(program);
    for (const auto& argument : arguments) command += " " + quoted(argument);
    command += " >" + quoted(folder / "stdout") + " 2>" + quoted(folder / "stderr");
    const int status = std::system(command.c_str());
    Outcome run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = textOf(folder / "stdout");
    run.err = textOf(folder / "stderr");
    return run;
}

class ImportCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        writeRaster(*folder_ / "grid.tif", {.value = [](int, int x, int) { return x - 100.25; }});
        writeBytes(*folder_ / "notes.txt", {'h', 'i', '\n'});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const char* name) { return (*folder_ / name).string(); }

    TempFolder runFolder_;

private:
    static TempFolder* folder_;
};

TempFolder* ImportCommand::folder_ = nullptr;

TEST_F(ImportCommand, MisuseExitsTwoWithTheUsageLine) {
    const std::vector<std::vector<std::string>> misuses = {
        {},
        {path("grid.tif")},
        {path("grid.tif"), "a.raw", "b.raw"},
        {"--colour", path("grid.tif"), "a.raw"},
        {path("grid.tif"), "a.raw", "--band"},
        {"--band=0", path("grid.tif"), "a.raw"},
        {"--resampling", "cubic", path("grid.tif"), "a.raw"},
        {"--fill", "32768", path("grid.tif"), "a.raw"},
        {"--fill", "1.5", path("grid.tif"), "a.raw"},
    };
    for (const auto& arguments : misuses) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Outcome run = runImport(runFolder_.path(), arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Usage: etopo5-import [--resampling auto|average|bilinear|nearest] [--band N] "
                            "[--fill HEIGHT] INPUT OUTPUT"),
                  std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists("a.raw"));
    }
}

TEST_F(ImportCommand, HelpExitsZero) {
    const Outcome run = runImport(runFolder_.path(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--resampling <METHOD>", "--band <N>", "--fill <HEIGHT>"})
        EXPECT_NE(run.out.find(option), std::string::npos) << run.out;
}

TEST_F(ImportCommand, RefusalExitsOneNamingTheFile) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{path("notes.txt"), "out.raw"},
         "etopo5-import: " + path("notes.txt") + ": GDAL cannot read it: `" + path("notes.txt") +
             "' not recognized as a supported file format.\n"},
        {{"--band", "4", path("grid.tif"), "out.raw"},
         "etopo5-import: " + path("grid.tif") + ": it has 1 band, no band 4\n"},
    };
    for (const auto& c : cases) {
        auto arguments = c.arguments;
        arguments.back() = (runFolder_ / arguments.back()).string();
        const Outcome run = runImport(runFolder_.path(), arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists(arguments.back()));
    }
}

// Silent when not on a terminal; on one, GDAL's progress bar runs to 100.
TEST_F(ImportCommand, ShowsProgressOnATerminalOnly) {
    const auto output = runFolder_ / "etopo5.dat";
    Outcome run = runImport(runFolder_.path(), {"--resampling", "nearest", "--band", "1", "--fill", "0",
                                                path("grid.tif"), output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(readDatFile(output)[12 * 5], -95) << "the height at 5E, -95.25 rounded";

    const std::string onTerminal = std::string(ETOPO5_IMPORT_PROGRAM) + " " + quoted(path("grid.tif")) + " " +
                                   quoted(output.string());
    run = runImport(runFolder_.path(), {"-qec", onTerminal, "/dev/null"}, "script");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0...10...20...30...40...50...60...70...80...90...100 - done."), std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace quorvel::test
