#include "bad_elevation_files.h"
#include "image_surface.h"
#include "window_fixture.h"

namespace quorvel::test {
namespace {

class WindowBadFile : public WindowTest, public ::testing::WithParamInterface<BadElevationFile> {};

// A drawing of each file shows its error alone and leaves the map commands disabled,
// with Exit and Help still there; or it draws. A folder is no elevation file at all; a
// file of the wrong length is refused before anything of it is drawn.
TEST_P(WindowBadFile, ShowsItsMessageOrDraws) {
    const BadElevationFile& c = GetParam();
    c.write(folder_ / c.fileName);
    startIn({});
    if (c.isFolder) {
        EXPECT_FALSE(loaded_);
        ASSERT_EQ(catcher_->boxes().size(), 1u);
        EXPECT_EQ(catcher_->boxes().front().title, "Missing ETOPO5 file");
        return;
    }
    ASSERT_TRUE(loaded_);
    trigger(c.scheme == 0 ? QString("m_drawmap") : QString("m_setcol(%1)").arg(c.scheme));
    if (c.message.empty()) {
        EXPECT_TRUE(catcher_->boxes().empty());
        EXPECT_EQ(menuStates(), std::vector<bool>(6, true));
    } else {
        ASSERT_EQ(catcher_->boxes().size(), 1u);
        EXPECT_EQ(catcher_->boxes().front().title, "Quorvel");
        EXPECT_EQ(catcher_->boxes().front().text.toStdString(), c.message);
        EXPECT_EQ(menuStates(), std::vector<bool>(6, false));
    }
    if (c.refusedBeforeDrawing) {
        const QImage& picture = window_->picture();
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != argbFromColour(PictureBackColour);
        EXPECT_EQ(drawn, 0) << "pixels drawn from a file that is no elevation grid";
    }
    EXPECT_TRUE(action("m_end")->isEnabled());
    EXPECT_TRUE(action("m_h")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Files, WindowBadFile, ::testing::ValuesIn(badElevationFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AFileThatVanishesAfterStartUpIsNotFoundByTheDrawing) {
    startIn({"etopo5.raw"});
    ASSERT_TRUE(loaded_);
    std::filesystem::remove(folder_ / "etopo5.raw");
    trigger("m_drawmap");
    ASSERT_EQ(catcher_->boxes().size(), 1u);
    EXPECT_EQ(catcher_->boxes().front().text, "File not found");
    EXPECT_EQ(menuStates(), std::vector<bool>(6, false));
}

}  // namespace
}  // namespace quorvel::test
