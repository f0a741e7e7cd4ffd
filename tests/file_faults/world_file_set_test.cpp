// A picture and its world files on a disk that fills up part way through the set: at no
// fill level may the new picture stand beside the old world file. And a file of the set
// that cannot be written, or is a file the map is made from: refused, by its own name,
// before anything is drawn.
#include "mounted_folder.h"
#include "temp_folder.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t Page = 4096;

std::uintmax_t freePages(const fs::path& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 ? info.f_bavail * info.f_frsize / Page : 0;
}

std::vector<std::string> render(const fs::path& elevation, const fs::path& picture, const char* size) {
    return {"--size", size, "--world-file", "--output", picture.string(), elevation.string()};
}

// The old 640-wide set is made on the disk and its picture kept by a hard link, so that
// its blocks stay taken once the new one replaces it, as they do while another program
// still reads it; then a file fills the disk up to the pages left free, and the run asks
// for the 800-wide set: 235 pages for the picture and one for each of the three files
// beside it.
TEST(WorldFileSet, IsReplacedWholeOrNotAtAllAtEveryFillLevel) {
    if (!isRoot()) GTEST_SKIP() << "mounting a small file system needs root";
    TempFolder folder;
    const auto elevation = folder / "etopo5.raw";
    writeElevationFile(elevation, false, 2160, [](int record, int cell) { return (record * 31 + cell) % 5000 - 2500; });
    fs::create_directory(folder / "new");
    ASSERT_EQ(runTool(QUORVEL_RENDER_COMMAND, render(elevation, folder / "new" / "map.bmp", "800x400"), folder.path())
                  .exitCode,
              0);
    const std::vector<std::string> set{"map.bmp", "map.bmp.aux.xml", "map.bpw", "map.prj"};

    bool anyFailed = false, anySucceeded = false;
    for (const std::uintmax_t pagesLeft : std::initializer_list<std::uintmax_t>{0, 1, 120, 234, 235, 236, 237, 238, 240}) {
        SCOPED_TRACE(std::to_string(pagesLeft) + " pages left");
        const auto disk = folder / "disk";
        fs::create_directory(disk);
        MountedFolder mount(disk, "size=2m");
        if (!mount.mounted()) GTEST_SKIP() << "cannot mount here: " << mount.problem();
        ASSERT_EQ(runTool(QUORVEL_RENDER_COMMAND, render(elevation, disk / "map.bmp", "640x320"), folder.path())
                      .exitCode,
                  0);
        fs::create_hard_link(disk / "map.bmp", disk / "kept.bmp");
        std::vector<std::vector<std::uint8_t>> old;
        for (const auto& name : set) old.push_back(readBytes(disk / name));
        const std::uintmax_t pages = freePages(disk);
        ASSERT_GE(pages, pagesLeft);
        writeBytes(disk / "filler", std::vector<std::uint8_t>((pages - pagesLeft) * Page, 1));
        ASSERT_EQ(freePages(disk), pagesLeft);

        const ToolRun run = runTool(QUORVEL_RENDER_COMMAND, render(elevation, disk / "map.bmp", "800x400"),
                                    folder.path());
        EXPECT_EQ(temporariesIn(disk), std::vector<std::string>{});
        EXPECT_EQ(namesIn(disk), (std::vector<std::string>{"filler", "kept.bmp", "map.bmp", "map.bmp.aux.xml", "map.bpw",
                                                           "map.prj"}));
        EXPECT_EQ(readBytes(disk / "kept.bmp"), old[0]);
        if (run.exitCode == 0) {
            anySucceeded = true;
            for (const auto& name : set) EXPECT_EQ(readBytes(disk / name), readBytes(folder / "new" / name)) << name;
        } else {
            anyFailed = true;
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
            for (std::size_t i = 0; i < set.size(); ++i) EXPECT_EQ(readBytes(disk / set[i]), old[i]) << set[i];
        }
    }
    EXPECT_TRUE(anyFailed && anySucceeded) << "the levels no longer span a full and a roomy disk";
}

// Every name in folder, with a regular file's bytes.
std::map<std::string, std::optional<std::vector<std::uint8_t>>> contentsOf(const fs::path& folder) {
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> contents;
    for (const auto& name : namesIn(folder)) {
        const fs::path file = folder / name;
        contents[name] = fs::is_regular_file(fs::symlink_status(file)) ? std::optional(readBytes(file)) : std::nullopt;
    }
    return contents;
}

struct RefusedSet {
    const char* name;
    std::function<void(const fs::path&)> make;  // what stands in the folder before the run
    std::vector<std::string> arguments;         // before the elevation file; names are in the folder
    const char* message;                        // after "quorvel-render: ", the folder for {}
};

void PrintTo(const RefusedSet& c, std::ostream* os) { *os << c.name; }

// A GMT table of one slice, which the run would read were it not refused first.
void colourTable(const fs::path& file) {
    const std::string table = "0 blue 1000 white\n";
    writeBytes(file, std::vector<std::uint8_t>(table.begin(), table.end()));
}

const RefusedSet refusedSets[] = {
    {"WorldFileIsAFolder", [](const fs::path& f) { fs::create_directory(f / "map.pgw"); },
     {"--world-file", "--output", "map.png"}, "{}/map.pgw: it is a folder, not a regular file"},
    {"PrjIsAFifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "map.prj").c_str(), 0600), 0); },
     {"--world-file", "--output", "map.png"}, "{}/map.prj: it is a FIFO, not a regular file"},
    {"SidecarIsAFolder", [](const fs::path& f) { fs::create_directory(f / "map.bmp.aux.xml"); },
     {"--world-file", "--output", "map.bmp"}, "{}/map.bmp.aux.xml: it is a folder, not a regular file"},
    {"PictureIsTheColourTable", [](const fs::path& f) { colourTable(f / "t.png"); },
     {"--colours", "t.png", "--output", "t.png"}, "{}/t.png: it is {}/t.png itself, the colour table the map is coloured by"},
    {"PrjIsTheColourTable", [](const fs::path& f) { colourTable(f / "m.prj"); },
     {"--colours", "m.prj", "--world-file", "--output", "m.png"},
     "{}/m.prj: it is {}/m.prj itself, the colour table the map is coloured by; give another name"},
    {"PictureIsAHardLinkToTheColourTable",
     [](const fs::path& f) {
         colourTable(f / "table.cpt");
         fs::create_hard_link(f / "table.cpt", f / "map.png");
     },
     {"--colours", "table.cpt", "--output", "map.png"}, "{}/map.png: it is {}/table.cpt itself, the colour table"},
    {"SidecarIsALinkToTheColourTable",
     [](const fs::path& f) {
         colourTable(f / "table.cpt");
         fs::create_symlink("table.cpt", f / "map.png.aux.xml");
     },
     {"--colours", "table.cpt", "--world-file", "--output", "map.png"},
     "{}/map.png.aux.xml: it is {}/table.cpt itself, the colour table"},
};

class RefusedSets : public ::testing::TestWithParam<RefusedSet> {};

// The run names the file that is wrong, not the picture, and leaves every file as it was.
TEST_P(RefusedSets, NameTheFileAndLeaveEveryFileAsItWas) {
    const RefusedSet& c = GetParam();
    TempFolder folder;
    writeElevationFile(folder / "etopo5.raw", false, 2160, [](int record, int cell) { return (record + cell) % 3000; });
    c.make(folder.path());
    const auto before = contentsOf(folder.path());
    std::vector<std::string> arguments{"--size", "640x320"};
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument.starts_with("--") ? argument : (folder / argument).string());
    arguments.push_back((folder / "etopo5.raw").string());
    const ToolRun run = runTool(QUORVEL_RENDER_COMMAND, arguments, folder.path());
    EXPECT_FALSE(run.timedOut) << "the run hung";
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string message = std::regex_replace(c.message, std::regex("\\{\\}"), folder.path().string());
    EXPECT_EQ(run.err.rfind("quorvel-render: " + message, 0), 0u) << run.err;
    EXPECT_TRUE(contentsOf(folder.path()) == before);
    EXPECT_EQ(temporariesIn(folder.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedSets, ::testing::ValuesIn(refusedSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::test
