/*
 * Runs the built etopo5-import program through the shell, as a user would, and checks its exit
 * status, its messages and the files it leaves. Most tests go through runImport, which builds the
 * command, waits for it and gathers the result in an Outcome. The inputs in the suite's folder are
 * written once and shared, while each test has a further folder of its own for what its runs
 * write. Status 2 is expected for misuse, 1 for a refused input or failed output, and 0 for
 * success.
 */
#include "comma_locale.h"
#include "temp_folder.h"
#include "test_grids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Runs the program with a time limit, so that a hang fails the test instead of stalling
// it; its output goes to a file, or to the device given.
Outcome runImport(const fs::path& folder, const std::vector<std::string>& arguments,
                  const std::string& program = ETOPO5_IMPORT_PROGRAM, const fs::path& out = {}) {
    // When the 60 seconds run out, timeout itself exits with 124, a status no test here expects.
    std::string command = "timeout 60 " + quoted(program);
    for (const auto& argument : arguments) command += " " + quoted(argument);
    command += " >" + quoted(out.empty() ? folder / "stdout" : out) + " 2>" + quoted(folder / "stderr");
    const int status = std::system(command.c_str());
    Outcome run;
    // An exit status can be read only after a normal exit; a shell ended by a signal gives -1
    // instead.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // When the output went to a device, this file was not written by the run, so out says nothing
    // about it.
    run.out = textOf(folder / "stdout");
    run.err = textOf(folder / "stderr");
    return run;
}

class ImportCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        // The height depends on the column alone: column 5 holds 5 - 100.25 = -95.25. The fraction
        // makes rounding show in the output.
        writeRaster(*folder_ / "grid.tif", {.value = [](int, int x, int) { return x - 100.25; }});
        writeBytes(*folder_ / "notes.txt", {'h', 'i', '\n'});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string path(const char* name) { return (*folder_ / name).string(); }

    // GoogleTest builds a new fixture object for each test, so this folder starts fresh and no
    // test meets another's output.
    TempFolder runFolder_;

private:
    static TempFolder* folder_;
};

TempFolder* ImportCommand::folder_ = nullptr;

TEST_F(ImportCommand, MisuseExitsTwoWithTheUsageLine) {
    // Wrong operand counts, an unknown option, a missing value, values out of range or of the
    // wrong kind, repeated options and empty names. 32768 is one past the largest signed 16-bit
    // height, and a repeated option is refused even when both values agree, as with the two bands
    // of 1.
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
        {"--band", "1", "--band", "1", path("grid.tif"), "a.raw"},
        {"--fill", "0", "--fill=7", path("grid.tif"), "a.raw"},
        {"--resampling", "nearest", "--resampling", "average", path("grid.tif"), "a.raw"},
        {path("grid.tif"), ""},
        {"", "a.raw"},
    };
    for (const auto& arguments : misuses) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Outcome run = runImport(runFolder_.path(), arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("Usage: etopo5-import [--resampling auto|average|bilinear|nearest] [--band N] "
                            "[--fill HEIGHT] INPUT OUTPUT"),
                  std::string::npos) << run.err;
        // The name is relative, and the program inherits this test's working directory, so an
        // output made by mistake would appear here and not in runFolder_.
        EXPECT_FALSE(fs::exists("a.raw"));
    }
}

// The help starts with the usage line (the manual page's synopsis is made from it), and
// each option's text is wrapped only where the lines are full.
TEST_F(ImportCommand, HelpExitsZero) {
    const Outcome run = runImport(runFolder_.path(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string usage = run.out.substr(0, run.out.find('\n'));
    EXPECT_EQ(usage, "Usage: etopo5-import [--resampling auto|average|bilinear|nearest] [--band N] "
                     "[--fill HEIGHT] INPUT OUTPUT");
    // The README and the data guide show the same line.
    const std::string synopsis = usage.substr(std::string("Usage: ").size());
    EXPECT_NE(textOf(QUORVEL_README).find("`" + synopsis + "`"), std::string::npos);
    EXPECT_NE(textOf(QUORVEL_DATA_GUIDE).find("    " + synopsis + "\n"), std::string::npos);
    for (const char* option : {"--resampling <METHOD>", "--band <N>", "--fill <HEIGHT>"})
        EXPECT_NE(run.out.find(option), std::string::npos) << run.out;
    const auto from = run.out.find("--resampling <METHOD>"), to = run.out.find("--band <N>");
    // A missing --resampling gives npos, the largest value, so the test stops here before substr
    // could throw on it.
    ASSERT_LT(from, to);
    std::istringstream resampling(run.out.substr(from, to - from));
    std::vector<std::string> lines;
    for (std::string line; std::getline(resampling, line);) lines.push_back(line);
    lines.pop_back();  // the next option's indentation
    ASSERT_GE(lines.size(), 2u);
    // Only the last line may be short. An earlier line under 70 characters means the text was
    // broken before the line was full.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(lines[i].size(), 70u) << lines[i];
}

// Help and version that cannot be written fail like any other output.
TEST_F(ImportCommand, HelpAndVersionIntoAFullDeviceExitOne) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // Writes to /dev/full fail with ENOSPC, whose text the message must carry.
        const Outcome run = runImport(runFolder_.path(), {option}, ETOPO5_IMPORT_PROGRAM, "/dev/full");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("etopo5-import: cannot write to the standard output: No space left on device"),
                  std::string::npos)
            << run.err;
    }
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
        // The output name comes last in each case and is moved into this test's folder; the
        // expected messages name the input, so they are not affected.
        arguments.back() = (runFolder_ / arguments.back()).string();
        const Outcome run = runImport(runFolder_.path(), arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The whole of stderr is compared, so an extra line, such as one printed by GDAL itself,
        // fails the test too.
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
    // Twelve cells make a degree, so index 12 * 5 = 60 in the first row is 5E.
    EXPECT_EQ(readDatFile(output)[12 * 5], -95) << "the height at 5E, -95.25 rounded";

    const std::string onTerminal = std::string(ETOPO5_IMPORT_PROGRAM) + " " + quoted(path("grid.tif")) + " " +
                                   quoted(output.string());
    // script runs the command on a pseudo-terminal, which the program takes for a real one. Its -e
    // passes on the program's exit status, without which the check for 0 would prove nothing, and
    // /dev/null takes the typescript.
    run = runImport(runFolder_.path(), {"-qec", onTerminal, "/dev/null"}, "script");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("0...10...20...30...40...50...60...70...80...90...100 - done."), std::string::npos)
        << run.out;
}

// Under a locale that writes a decimal comma the degrees of a message keep their point
// (and their digits: "10,000000" had its zeros cut to "10,").
TEST_F(ImportCommand, ADecimalCommaLocaleKeepsTheMessagesNumbers) {
    const auto german = commaLocale(runFolder_.path());
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale could be built with localedef (Debian's locales)";
    // Twenty one-degree cells from the corner 10.5, 60 reach 10.5 + 20 = 30.5 east and 60 - 20 =
    // 40 north, the numbers the message must show. The half degree is what puts a decimal point in
    // it.
    writeRaster(runFolder_ / "regional.tif", {.width = 20, .height = 20, .transform = {10.5, 1, 0, 60, 0, -1}});
    // Built by hand because the environment has to stand before the program, where runImport would
    // quote it as part of the program's name. This run therefore has no time limit.
    const std::string command = german->environment + quoted(ETOPO5_IMPORT_PROGRAM) + " " +
                                quoted((runFolder_ / "regional.tif").string()) + " " +
                                quoted((runFolder_ / "out.raw").string()) + " 2>" + quoted((runFolder_ / "err").string());
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(textOf(runFolder_ / "err").find("it covers longitudes 10.5 to 30.5 and latitudes 40 to 60, not the whole globe"),
              std::string::npos)
        << textOf(runFolder_ / "err");
}

}  // namespace
}  // namespace quorvel::test
