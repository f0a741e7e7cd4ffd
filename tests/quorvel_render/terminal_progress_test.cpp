#include "grid_geometry.h"
#include "headless_render.h"
#include "mounted_folder.h"
#include "render_test_support.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace quorvel::test {
namespace {

RenderOptions smallMap(const std::filesystem::path& input, const std::filesystem::path& output) {
    RenderOptions options;
    options.map = {input, sizeEntryOfWidth(640)};
    options.output = output;
    return options;
}

std::vector<std::string> splitAtReturns(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, '\r');) parts.push_back(part);
    return parts;
}

// On a terminal the pass's captions share one line, each overwriting the last, and the
// line is ended once the map is done.
TEST(TerminalProgress, CaptionsOverwriteOneLine) {
    TempFolder folder;
    std::ostringstream err;
    ASSERT_EQ(runRender(smallMap(fullWideFile(), folder / "map.bmp"), err, true), 0) << err.str();

    const std::string text = err.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '\r');
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ended at the end";
    const auto parts = splitAtReturns(text.substr(1, text.size() - 2));
    ASSERT_GT(parts.size(), 2u);
    EXPECT_EQ(parts.front(), " 0% completed");
    EXPECT_EQ(parts.back(), " 100% completed");
    const std::regex caption(" [0-9]{1,3}% completed");
    for (const auto& part : parts) EXPECT_TRUE(std::regex_match(part, caption)) << part;
}

// A failing pass ends the progress line first, so its message starts a line of its own:
// here heights that the scheme cannot colour, in the rows below the first ones.
TEST(TerminalProgress, ErrorStartsALineOfItsOwn) {
    TempFolder folder;
    writeElevationFile(folder / "etopo5.raw", false, ElevationRows,
                       [](int record, int) { return record >= 100 ? 30000 : 0; });
    std::ostringstream err;
    RenderOptions options = smallMap(folder / "etopo5.raw", folder / "map.bmp");
    options.map.colourScheme = 8;
    ASSERT_EQ(runRender(options, err, true), 1);

    const std::string text = err.str();
    const auto message = text.find("quorvel-render: ");
    ASSERT_NE(message, std::string::npos) << text;
    ASSERT_GT(message, 0u);
    EXPECT_EQ(text[message - 1], '\n');
    EXPECT_EQ(text.substr(message), "quorvel-render: " + (folder / "etopo5.raw").string() +
                                        ": Overflow\n");
}

// A picture that cannot be written while the rows are still being coloured: the reason
// starts a line of its own too.
TEST(TerminalProgress, WriteFailureStartsALineOfItsOwn) {
    TempFolder folder;
    const auto disk = folder / "disk";
    std::filesystem::create_directory(disk);
    MountedFolder mount(disk, "size=1m");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small disk: " << mount.problem();
    RenderOptions options = smallMap(fullWideFile(), disk / "map.bmp");
    options.map.sizeEntry = sizeEntryOfWidth(4320);
    std::ostringstream err;
    ASSERT_EQ(runRender(options, err, true), 1);

    const std::string text = err.str();
    const auto message = text.find("quorvel-render: ");
    ASSERT_NE(message, std::string::npos) << text;
    ASSERT_GT(message, 0u);
    EXPECT_EQ(text[message - 1], '\n');
    EXPECT_NE(text.find("No space left on device", message), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvel::test
