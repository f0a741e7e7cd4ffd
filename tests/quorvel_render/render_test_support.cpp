/*
 * Supplies the render tests with inputs, a way to run programs and a picture to compare against.
 * The inputs are two full-size elevation files, made on first use and shared by later tests in the
 * same process. Programs run through QProcess, and one that does not finish becomes a test
 * failure. The expected map is drawn in this process and compared with an image file row by row.
 */
#include "render_test_support.h"

#include "elevation_file.h"
#include "grid_overlay.h"
#include "map_settings.h"
#include "render_map.h"
#include "temp_folder.h"

#include <QImage>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <sstream>

namespace quorvel::test {

namespace {

// Made on the first call and kept until the process exits, because the paths that fullWideFile and
// fullDatFile hand out point into it. Tests share those files and must not change them.
TempFolder& sharedFolder() {
    static TempFolder folder;
    return folder;
}

std::filesystem::path writeShared(const std::string& name, bool dat) {
    auto path = sharedFolder() / name;
    writeElevationFile(path, dat, ElevationRows, scrambledHeight);
    return path;
}

std::string hex(std::uint32_t argb) {
    std::ostringstream text;
    text << "0x" << std::hex << argb;
    return text.str();
}

}  // namespace

// The remainder lies in 0 to 14999, so heights run from -9000 to 5999. Record 1, cell 0 gives 7919
// - 9000 = -1081; record 0, cell 1 gives 14729 - 9000 = 5729. Negative arguments could fall below
// that range.
int scrambledHeight(int record, int cell) { return (record * 7919 + cell * 104729) % 15000 - 9000; }

const std::filesystem::path& fullWideFile() {
    static const auto path = writeShared("etopo5.raw", false);
    return path;
}

const std::filesystem::path& fullDatFile() {
    static const auto path = writeShared("ETOPO5.DAT", true);
    return path;
}

ProcessResult runRenderCommand(const QStringList& arguments, const std::filesystem::path& workingFolder,
                               const char* program) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    process.start(QString::fromUtf8(program), arguments);
    ProcessResult result;
    // This is also false when the program could not be started; the result then keeps exitCode -1
    // and empty texts.
    if (!process.waitForFinished(120'000)) {
        process.kill();
        // kill does not wait, so this gives the process time to end before its QProcess is
        // destroyed.
        process.waitForFinished(5'000);
        ADD_FAILURE() << program << " did not finish: " << process.errorString().toStdString();
        return result;
    }
    // After a crash the exit code has no meaning, so -1 stays and matches neither 0 nor 1.
    if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

ImageSurface referenceMap(const MapRequest& request, const std::vector<std::int16_t>& grids) {
    MapSettings settings = settingsFor(request);
    ImageSurface surface(settings.MapWidth, settings.MapWidth / 2);
    MapRenderer(settings, surface).RenderMap();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(surface.errors().empty()) << surface.errors().front();
    for (std::int16_t grid : grids) layGrid(settings, surface, grid, projectionOf(settings));
    return surface;
}

::testing::AssertionResult sameAsImageFile(const ImageSurface& expected,
                                           const std::filesystem::path& imageFile) {
    QImage read(QString::fromStdString(imageFile.string()));
    if (read.isNull()) return ::testing::AssertionFailure() << imageFile << " does not read as an image";
    if (read.width() != expected.width() || read.height() != expected.height())
        return ::testing::AssertionFailure() << imageFile << " is " << read.width() << " x "
                                             << read.height() << ", not " << expected.width()
                                             << " x " << expected.height();
    // In this format a pixel is one 0xffRRGGBB word, so the comparison below covers the alpha byte
    // too.
    read = read.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(read.constScanLine(y));
        // The surface's rows are taken to follow one another without padding, while the image's
        // row start comes from constScanLine. The cast makes the offset a size_t product instead
        // of an int one.
        const std::uint32_t* want = expected.argbData() + static_cast<std::size_t>(y) * expected.width();
        auto [got, wanted] = std::mismatch(row, row + expected.width(), want);
        if (got != row + expected.width())
            return ::testing::AssertionFailure()
                   << "pixel (" << (got - row) << ", " << y << ") is " << hex(*got)
                   << ", the in-memory surface has " << hex(*wanted);
    }
    return ::testing::AssertionSuccess();
}

QString pathArgument(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QByteArray toolOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

}  // namespace quorvel::test
