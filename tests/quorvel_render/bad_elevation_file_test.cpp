#include "bad_elevation_files.h"
#include "elevation_file.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

class RenderBadFile : public ::testing::TestWithParam<BadElevationFile> {};

// Each file gives its message and exit 1, or its map; never a crash, never a
// half-written picture.
TEST_P(RenderBadFile, GivesItsMessageOrItsMap) {
    const BadElevationFile& c = GetParam();
    TempFolder folder;
    c.write(folder / c.fileName);
    const QStringList args{"--size", "1024x512", "--scheme", QString::number(c.scheme), "--output",
                           "map.bmp", QString::fromStdString(c.fileName)};
    ProcessResult run = runRenderCommand(args, folder.path());
    if (!readsAsEtopo5File(folder / c.fileName)) {
        // Given by name, a file that is no ETOPO5 file goes to GDAL, which says what it is not.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.fileName), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "map.bmp"));
    } else if (c.message.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(folder / "map.bmp"));
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.fileName + ": " + c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "map.bmp"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RenderBadFile, ::testing::ValuesIn(badElevationFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::test
