/*
 * Runs the render command with --frames and checks the folder of PNGs it leaves. The expected
 * pictures come from the same command run once per centre without --frames, so a frame is judged
 * against a still map and not a stored image. The longitudes and names are also checked directly,
 * through frameLongitude and frameName. The last two tests give the command folders that hold
 * other files or cannot be used, and look at its exit code, its error text and what is left on
 * disk.
 */
#include "headless_render.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// Frame k is the very picture --centre gives at its longitude, for the globe and a
// curved world map, shading, a table and the graticule included; the folder is made.
TEST(Frames, EachFrameIsTheMapItsCentreGives) {
    struct Case {
        QStringList options;
        const char* centre;  // --centre, or nothing for the default
        std::vector<const char*> frameCentres;
    };
    // Four frames are 90 degrees apart: from 10 the centres are 10, 100, 190 written as -170, and
    // 280 written as -80. Without --centre the turn starts at 180.
    const Case cases[] = {
        {{"--projection", "orthographic", "--size", "96x96", "--shade", "--grid", "30"},
         "10/30",
         {"10/30", "100/30", "-170/30", "-80/30"}},
        {{"--projection", "winkel-tripel", "--size", "160x100", "--colours", "geo", "--grid", "10"},
         nullptr,
         {"180", "-90", "0", "90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        TempFolder folder;
        // Neither "made" nor "turn" exists yet, so the command has to create both levels.
        const auto frames = folder / "made" / "turn";
        QStringList options = c.options;
        if (c.centre) options << "--centre" << c.centre;
        const ProcessResult run = runRenderCommand(
            QStringList(options) << "--frames" << "4" << "--output" << pathArgument(frames) << pathArgument(fullWideFile()),
            folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(namesIn(frames), (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png",
                                                            "frame-0003.png"}));
        for (std::size_t k = 0; k < c.frameCentres.size(); ++k) {
            const auto single = folder / ("centre-" + std::to_string(k) + ".png");
            const ProcessResult one = runRenderCommand(QStringList(c.options) << "--centre" << c.frameCentres[k]
                                                                               << "--output" << pathArgument(single)
                                                                               << pathArgument(fullWideFile()),
                                                       folder.path());
            ASSERT_EQ(one.exitCode, 0) << one.err;
            EXPECT_EQ(readBytes(frames / frameName(static_cast<int>(k))), readBytes(single)) << "frame " << k;
        }
    }
}

TEST(Frames, CentresTurnEastwardsWithinOneTurn) {
    EXPECT_EQ(frameLongitude(10, 0, 4), 10);
    // 10 + 2 * 360 / 4 is 190, which wraps to -170; below, 180 + 180 wraps to 0, while -180 + 359
    // is 179 and needs no wrap.
    EXPECT_EQ(frameLongitude(10, 2, 4), -170);
    EXPECT_EQ(frameLongitude(180, 1, 2), 0);
    EXPECT_EQ(frameLongitude(-180, 359, 360), 179);
    EXPECT_EQ(frameName(0), "frame-0000.png");
    EXPECT_EQ(frameName(3599), "frame-3599.png");
}

// Frames already in the folder are replaced, and nothing else there is touched; a
// folder that is a file, or cannot be written, fails with its name and writes nothing.
TEST(Frames, ReplacesOldFramesAndRefusesAFolderItCannotUse) {
    const QStringList globe{"--projection", "orthographic", "--size", "32x32"};
    TempFolder folder;
    const auto frames = folder / "frames";
    std::filesystem::create_directory(frames);
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    // Two frames are numbered 0000 and 0001, so this old file stands where a new one goes and
    // notes.txt does not.
    writeBytes(frames / "frame-0001.png", old);
    writeBytes(frames / "notes.txt", old);
    ProcessResult run = runRenderCommand(
        QStringList(globe) << "--frames" << "2" << "--output" << pathArgument(frames) << pathArgument(fullWideFile()),
        folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(readBytes(frames / "frame-0001.png"), old);
    EXPECT_EQ(readBytes(frames / "notes.txt"), old);
    // The list is exact, so a temporary file left behind would fail here too.
    EXPECT_EQ(namesIn(frames), (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "notes.txt"}));

    const auto file = folder / "plain";
    writeBytes(file, old);
    run = runRenderCommand(
        QStringList(globe) << "--frames" << "2" << "--output" << pathArgument(file) << pathArgument(fullWideFile()),
        folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(file), old);
}

TEST(Frames, AFolderItCannotWriteIntoFailsWithTheFramesName) {
    // Permission bits do not stop root, so the write would succeed and there would be no failure
    // to check.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    const QStringList globe{"--projection", "orthographic", "--size", "32x32"};
    TempFolder folder;
    const auto locked = folder / "locked";
    std::filesystem::create_directory(locked);
    // Mode 0555 still lets the folder be listed and entered; only creating files in it fails.
    chmod(locked.c_str(), 0555);
    const ProcessResult run = runRenderCommand(
        QStringList(globe) << "--frames" << "2" << "--output" << pathArgument(locked) << pathArgument(fullWideFile()),
        folder.path());
    // Restored before the checks, because entries in a folder can be deleted only while it is
    // writable.
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find((locked / "frame-0000.png").string()), std::string::npos) << run.err;
    EXPECT_TRUE(namesIn(locked).empty());
}

}  // namespace
}  // namespace quorvel::test
