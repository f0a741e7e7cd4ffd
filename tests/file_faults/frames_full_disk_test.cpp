// The frames of a turn on a disk that fills up part way through them: the run fails with
// the name of a frame, leaves no temporary file, and every frame it leaves is whole.
#include "mounted_folder.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <regex>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

TEST(FramesOnAFullDisk, FailByAFramesNameAndLeaveOnlyWholeFrames) {
    if (!isRoot()) GTEST_SKIP() << "mounting a small file system needs root";
    TempFolder folder;
    const auto elevation = folder / "etopo5.raw";
    writeElevationFile(elevation, false, 2160, [](int record, int cell) { return (record * 31 + cell * 7) % 9000 - 4500; });
    const auto turn = [&](const fs::path& output) {
        return std::vector<std::string>{"--projection", "orthographic", "--size", "200x200", "--centre", "0/20",
                                        "--frames", "24", "--output", output.string(), elevation.string()};
    };
    ASSERT_EQ(runTool(QUORVEL_RENDER_COMMAND, turn(folder / "whole"), folder.path()).exitCode, 0);
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder / "whole")) total += entry.file_size();

    const auto disk = folder / "disk";
    fs::create_directory(disk);
    // Room for about half of them.
    const std::string size = "size=" + std::to_string(total / 2 / 4096 * 4096);
    MountedFolder mount(disk, size.c_str());
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount here: " << mount.problem();
    const ToolRun run = runTool(QUORVEL_RENDER_COMMAND, turn(disk / "turn"), folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(std::regex_search(run.err, std::regex("turn/frame-00[0-9][0-9]\\.png: "))) << run.err;
    EXPECT_EQ(temporariesIn(disk / "turn"), std::vector<std::string>{});
    const auto left = namesIn(disk / "turn");
    EXPECT_GT(left.size(), 0u);
    EXPECT_LT(left.size(), 24u);
    for (const auto& name : left) EXPECT_EQ(readBytes(disk / "turn" / name), readBytes(folder / "whole" / name)) << name;
}

}  // namespace
}  // namespace quorvel::test
