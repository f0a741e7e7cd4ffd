/*
 * Lets independent programs read a BMP saved through the dialog, so the format is not judged by
 * Qt's reader alone. Each parameter names a program and builds its arguments; the test saves the
 * fixture's picture, has the program convert it to PPM, and compares the parsed result with the
 * original. A program that is not installed skips its case.
 */
#include "save_box_fixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <iterator>

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

constexpr int ToolTimeoutMs = 60000;

// A binary PPM (P6, maxval 255) as an image, or a null image when it is not one.
QImage readPpm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // A failed extraction leaves a zero behind, so a short file or a comment line in the header
    // also ends here.
    if (magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return {};
    in.get();  // the one blank after the header
    // Three bytes per pixel without row padding: 641 x 320 gives 615360. The cast comes first so
    // that the product is computed in std::size_t.
    std::vector<char> bytes(static_cast<std::size_t>(width) * height * 3);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
    QImage image(width, height, QImage::Format_RGB32);
    std::size_t i = 0;
    // Plain char may be signed, and a byte of 200 would then reach qRgb as -56 without the casts.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, i += 3)
            image.setPixel(x, y, qRgb(static_cast<unsigned char>(bytes[i]),
                                      static_cast<unsigned char>(bytes[i + 1]),
                                      static_cast<unsigned char>(bytes[i + 2])));
    return image;
}

// The arguments member is a plain function pointer, so the lambdas assigned to it must not capture
// anything.
struct Reader {
    const char* name;
    const char* program;
    // Arguments that turn the BMP (first) into a PPM (second).
    QStringList (*arguments)(const QString& bmp, const QString& ppm);
};

const Reader Readers[] = {
    {"GDAL", "gdal_translate",
     [](const QString& bmp, const QString& ppm) {
         return QStringList{QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNM"), bmp, ppm};
     }},
    {"ImageMagick", "convert",
     [](const QString& bmp, const QString& ppm) {
         // The ppm: prefix sets the output format explicitly instead of leaving it to the file
         // extension.
         return QStringList{bmp, QStringLiteral("ppm:") + ppm};
     }},
};

class BmpReaderTest : public SaveBoxTest, public testing::WithParamInterface<Reader> {};

TEST_P(BmpReaderTest, ReadsTheSavedMapAsThePicture) {
    const Reader& reader = GetParam();
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(reader.program));
    if (program.isEmpty()) GTEST_SKIP() << reader.program << " is not installed";

    open();
    typeAndSave(QStringLiteral("pixels"));
    const fs::path bmp = mapsFolder() / "pixels.BMP";
    const fs::path ppm = folder_ / "pixels.ppm";

    QProcess tool;
    tool.start(program, reader.arguments(QString::fromStdString(bmp.string()),
                                         QString::fromStdString(ppm.string())));
    ASSERT_TRUE(tool.waitForFinished(ToolTimeoutMs)) << reader.program << " did not finish";
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    // An exit code of 0 does not prove a usable file, so a missing or short PPM is caught as a
    // null image.
    const QImage read = readPpm(ppm);
    ASSERT_FALSE(read.isNull()) << "no PPM from " << reader.program;
    EXPECT_EQ(read.size(), picture_.size());
    EXPECT_EQ(read, picture_);
}

INSTANTIATE_TEST_SUITE_P(Readers, BmpReaderTest, testing::ValuesIn(Readers),
                         [](const testing::TestParamInfo<Reader>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel::test
