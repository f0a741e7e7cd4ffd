// quorvel-render's three formats hold one picture, and the files do not depend on how
// many cores the run had.
#include "render_test_support.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// Red, green and blue of every pixel as Qt decodes the file, rows from the top, laid
// over the back colour: what a GeoTIFF leaves transparent is where the map shows nothing.
Bytes qtPixels(const fs::path& file) {
    const QImage read(QString::fromStdString(file.string()));
    if (read.isNull()) {
        ADD_FAILURE() << "Qt does not read " << file;
        return {};
    }
    QImage image(read.size(), QImage::Format_RGB32);
    image.fill(QColor(PictureBackColour & 0xFF, (PictureBackColour >> 8) & 0xFF, PictureBackColour >> 16));
    QPainter(&image).drawImage(0, 0, read);
    image = image.convertToFormat(QImage::Format_RGB888);
    Bytes rgb;
    for (int y = 0; y < image.height(); ++y)
        rgb.insert(rgb.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 3);
    return rgb;
}

// The same as PIL decodes it, from a file whose pixels PIL reads in that mode (a
// GeoTIFF's with their alpha), the alpha left out.
Bytes pilPixels(const fs::path& file, const fs::path& folder, const char* mode) {
    const auto decoded = folder / "pixels.rgb";
    const std::string script = "import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                               "assert i.mode == sys.argv[3], i.mode; "
                               "open(sys.argv[2], 'wb').write(i.convert('RGB').tobytes())";
    if (std::system(("/usr/bin/python3 -c " + quoted(script) + " " + quoted(file.string()) + " " +
                     quoted(decoded.string()) + " " + mode)
                        .c_str()) != 0) {
        ADD_FAILURE() << "PIL does not read " << file;
        return {};
    }
    return readBytes(decoded);
}

ProcessResult render(const std::string& size, const fs::path& output, const char* cores = nullptr) {
    QStringList arguments{"--size", QString::fromStdString(size), "--scheme", "8", "--grid", "30", "--output",
                          QString::fromStdString(output.string()), QString::fromStdString(fullWideFile().string())};
    if (!cores) return runRenderCommand(arguments, output.parent_path());
    // taskset's CPU list is the cores the run may use, which its writers count.
    return runRenderCommand(QStringList{"-c", cores, QUORVEL_RENDER_COMMAND} << arguments, output.parent_path(),
                            "taskset");
}

// At every size the PNG and the GeoTIFF decode, by Qt and by PIL, to the BMP's picture.
TEST(OutputFormats, HoldTheBmpsPictureAtEverySize) {
    TempFolder folder;
    for (const MapSizeChoice& size : MapSizes) {
        SCOPED_TRACE(size.name);
        for (const char* type : {"bmp", "png", "tif"}) {
            const ProcessResult run = render(size.name, folder / (std::string("map.") + type));
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        const Bytes bmp = qtPixels(folder / "map.bmp");
        ASSERT_EQ(bmp.size(), static_cast<std::size_t>(size.width) * (size.width / 2) * 3);
        for (const char* type : {"png", "tif"}) {
            SCOPED_TRACE(type);
            const fs::path file = folder / (std::string("map.") + type);
            EXPECT_TRUE(qtPixels(file) == bmp);
            EXPECT_TRUE(pilPixels(file, folder.path(), type == std::string("tif") ? "RGBA" : "RGB") == bmp);
        }
    }
}

// One core, two, or all of them: the same bytes in every format.
TEST(OutputFormats, AreTheSameFilesOnOneCoreTwoOrAll) {
    TempFolder folder;
    for (const char* size : {"4320x2160", "1024x512"})
        for (const char* type : {"bmp", "png", "tif"}) {
            SCOPED_TRACE(std::string(size) + " " + type);
            const fs::path all = folder / (std::string("all.") + type);
            ASSERT_EQ(render(size, all).exitCode, 0);
            for (const char* cores : {"0", "0,1"}) {
                const fs::path pinned = folder / (std::string("pinned.") + type);
                const ProcessResult run = render(size, pinned, cores);
                ASSERT_EQ(run.exitCode, 0) << run.err;
                EXPECT_TRUE(readBytes(pinned) == readBytes(all)) << "on cores " << cores;
            }
        }
}

}  // namespace
}  // namespace quorvel::test
