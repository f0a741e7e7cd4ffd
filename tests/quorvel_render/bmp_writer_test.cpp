/*
 * Compares the BMP writer's bytes with two independent results: the file the render command writes
 * for the same map, and what Qt's own writer makes of small noise pictures. Both tests feed the
 * writer through row sources and vary the thread count or the pixel format, neither of which may
 * change the file.
 */
#include "bmp_writer.h"
#include "picture_test_support.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// The writer's file of the pass's picture is the one quorvel-render writes, byte for byte.
TEST(BmpWriter, WritesTheBytesOfQuorvelRender) {
    struct Case {
        const char* size;
        const char* centre;
        const char* scheme;
        MapRequest request;
    };
    // The options and the request must describe the same map: 4320x2160 goes with size entry 5 and
    // centre 0 with meridian mode 1, while 800x400 goes with entry 1 and centre 180 with mode 0.
    for (const Case& c : {Case{"4320x2160", "0", "7", {fullWideFile(), 5, 1, 7}},
                          Case{"800x400", "180", "2", {fullWideFile(), 1, 0, 2}}}) {
        TempFolder folder;
        const auto output = folder / "map.bmp";
        const ProcessResult run = runRenderCommand(
            {"--size", c.size, "--centre", c.centre, "--scheme", c.scheme, "--output",
             QString::fromStdString(output.string()), QString::fromStdString(fullWideFile().string())},
            folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const ImageSurface map = referenceMap(c.request, {});
        for (int threads : {1, 2, 0}) EXPECT_TRUE(bmpOf(rowsOf(map), threads) == readBytes(output)) << c.size << ", " << threads << " threads";
    }
}

// Qt's writer on pictures whose rows need padding, a single row and a single column,
// and with pixels coloured into each format the writer takes.
TEST(BmpWriter, MatchesQtsWriterForEveryRowPadding) {
    // Rows of three bytes a pixel are filled up to a multiple of four: width 1 gives 3 + 1, width
    // 2 gives 6 + 2, width 5 gives 15 + 1, and width 4 needs none.
    for (auto [width, height] : {std::pair{1, 1}, {2, 3}, {3, 2}, {5, 7}, {4, 1}, {1, 9}}) {
        const ImageSurface picture = noise(width, height, static_cast<unsigned>(width * 31 + height));
        // The image uses the picture's pixels without copying them, so the picture has to outlive
        // it.
        QImage image(reinterpret_cast<const uchar*>(picture.argbData()), width, height, width * 4,
                     QImage::Format_RGB32);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(image));
        const Bytes qt(buffer.data().begin(), buffer.data().end());

        EXPECT_TRUE(bmpOf(rowsOf(picture), 0) == qt) << width << " x " << height;
        for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Rgb24}) {
            PictureRows rows{width, height, format, [&](int y, std::span<std::uint8_t> pixels) {
                                 // The row handed over holds pixels only, so the padding has to
                                 // come from the writer.
                                 ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * 3);
                                 convertPixels(reinterpret_cast<const std::uint8_t*>(picture.argbData() + y * width),
                                               PixelFormat::Argb32, pixels.data(), format, width);
                             }};
            EXPECT_TRUE(bmpOf(rows, 2) == qt) << width << " x " << height << " coloured in format "
                                              << static_cast<int>(format);
        }
    }
}

}  // namespace
}  // namespace quorvel::test
