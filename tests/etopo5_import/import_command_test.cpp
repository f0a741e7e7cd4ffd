#include "grid_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

std::string quotedForShell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string textOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with a time limit, so that a hang fails the test instead of stalling it.
Outcome runImport(const fs::path& folder, const std::vector<std::string>& arguments) {
    std::string command = "timeout 60 " + quotedForShell(ETOPO5_IMPORT_PROGRAM);
    for (const auto& argument : arguments) command += " " + quotedForShell(argument);
    command += " >" + quotedForShell(folder / "stdout") + " 2>" + quotedForShell(folder / "stderr");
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
        writeGrid(*folder_ / "grid.nc", {});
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
        {path("grid.nc")},
        {path("grid.nc"), "a.raw", "b.raw"},
        {"--colour", path("grid.nc"), "a.raw"},
        {path("grid.nc"), "a.raw", "--variable"},
        {"--variable=", path("grid.nc"), "a.raw"},
    };
    for (const auto& arguments : misuses) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Outcome run = runImport(runFolder_.path(), arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Usage: etopo5-import [--variable NAME] INPUT OUTPUT"),
                  std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists("a.raw"));
    }
}

TEST_F(ImportCommand, HelpExitsZero) {
    const Outcome run = runImport(runFolder_.path(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--variable <NAME>"), std::string::npos) << run.out;
}

TEST_F(ImportCommand, RefusalExitsOneNamingTheFile) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{path("notes.txt"), "out.raw"}, "etopo5-import: " + path("notes.txt") + ": not a netCDF file\n"},
        {{"--variable", "depth", path("grid.nc"), "out.raw"},
         "etopo5-import: " + path("grid.nc") + ": there is no variable 'depth'\n"},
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

TEST_F(ImportCommand, WritesTheNamedVariable) {
    const auto output = runFolder_ / "etopo5.dat";
    const Outcome run = runImport(runFolder_.path(), {"--variable", GridVariable, path("grid.nc"),
                                                  output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(fs::file_size(output), 2160u * 8640u);
}

}  // namespace
}  // namespace quorvel::test
