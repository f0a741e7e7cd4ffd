#include "bmp_writer.h"
#include "geographic_system.h"
#include "geotiff_functions.h"
#include "png_writer.h"
#include "picture_test_support.h"
#include "shell_command.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace quorvel::test {
namespace {

// The same file whatever the number of threads, also with bands of a few rows.
TEST(PngWriter, WritesTheSameBytesWhateverTheThreads) {
    const PictureRows rows = rowsOf(largestMap());
    const Bytes one = pngOf(rows, 1);
    for (int threads : {2, 5, 0}) EXPECT_TRUE(pngOf(rows, threads) == one) << threads << " threads";

    PngCompression smallBands;
    smallBands.bandBytes = 40'000;
    const Bytes small = pngOf(rows, 1, smallBands);
    EXPECT_TRUE(pngOf(rows, 3, smallBands) == small);
    EXPECT_TRUE(pngOf(rows, 0, smallBands) == small);
}

// Qt and PIL (the reader most Python tools use) decode the picture's pixels from the
// file, for every filter, bands of one row and of many, odd sizes, and the largest map.
TEST(PngWriter, QtAndPilReadThePicture) {
    struct Case {
        const char* name;
        const ImageSurface& picture;
        PngCompression compression;
    };
    const ImageSurface odd = noise(7, 5, 3);
    const ImageSurface single = noise(1, 1, 4);
    const ImageSurface column = noise(1, 300, 5);
    std::vector<Case> cases = {{"largest map", largestMap(), {}}, {"7 x 5", odd, {}}, {"1 x 1", single, {}},
                               {"one row a band", column, {PngFilter::Up, 6, DeflateStrategy::Default, 1}}};
    for (PngFilter filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth,
                             PngFilter::Adaptive})
        cases.push_back({"filter", odd, {filter, 9, DeflateStrategy::Filtered, 30}});
    cases.push_back({"rle", odd, {PngFilter::Paeth, 1, DeflateStrategy::Rle, 30}});

    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", filter " + std::to_string(static_cast<int>(c.compression.filter)));
        const auto file = folder / "map.png";
        writeBytes(file, pngOf(rowsOf(c.picture), 0, c.compression));
        EXPECT_TRUE(sameAsImageFile(c.picture, file));

        const auto decoded = folder / "pixels.rgb";
        const std::string script = "import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                   "assert i.mode == 'RGB', i.mode; "
                                   "assert i.info.get('dpi') and round(i.info['dpi'][0]) == 100, i.info; "
                                   "open(sys.argv[2], 'wb').write(i.tobytes())";
        ASSERT_EQ(std::system(("/usr/bin/python3 -c " + quoted(script) + " " + quoted(file.string()) + " " +
                               quoted(decoded.string()))
                                  .c_str()),
                  0)
            << "PIL did not read " << file;
        EXPECT_TRUE(readBytes(decoded) == rgbOf(c.picture));
    }
}

// zlib's searches, memories and windows other than the level's own, and the row-by-row
// choice of Sub or Up in bands of a few rows (whose first rows cannot look up): the same
// bytes on any number of threads, and the picture's pixels back from Qt. zlib refuses a
// memory level it has not got, and the writer says so.
TEST(PngWriter, ZlibsSearchesAndWindowsMakeFilesQtReads) {
    PngCompression levelsOwn{PngFilter::Up, 6};
    levelsOwn.tune = {};
    PngCompression lazy{PngFilter::SubOrUp, 9, DeflateStrategy::Filtered, 60'000};
    lazy.tune = {8, 16, 64, 16};
    PngCompression smallest{PngFilter::Adaptive, 3, DeflateStrategy::Default, 60'000};
    smallest.memLevel = 1;
    smallest.windowBits = 9;
    PngCompression fewRows;
    fewRows.bandBytes = 40'000;
    const ImageSurface odd = noise(33, 21, 6);

    TempFolder folder;
    for (const PngCompression& compression : {levelsOwn, lazy, smallest, fewRows})
        for (const ImageSurface* picture : {&largestMap(), &odd}) {
            SCOPED_TRACE("level " + std::to_string(compression.level) + ", window " +
                         std::to_string(compression.windowBits) + ", " + std::to_string(picture->width()) + " wide");
            const PictureRows rows = rowsOf(*picture);
            const Bytes one = pngOf(rows, 1, compression);
            EXPECT_TRUE(pngOf(rows, 4, compression) == one);
            const auto file = folder / "map.png";
            writeBytes(file, one);
            EXPECT_TRUE(sameAsImageFile(*picture, file));
        }

    PngCompression noMemory;
    noMemory.memLevel = 10;
    try {
        pngOf(rowsOf(odd), 1, noMemory);
        ADD_FAILURE() << "zlib took memory level 10";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("memory level 10"), std::string::npos) << e.what();
    }
}

// What the picture's colouring throws comes out of the writer (the top row's failure of
// several, as a pass from the top would meet it first), and so does what the sink throws.
TEST(PictureWriters, LetTheColouringsAndTheSinksFailuresThrough) {
    const ImageSurface& map = largestMap();
    const PictureRows good = rowsOf(map);
    PictureRows failing = good;
    failing.colourRow = [&](int y, std::span<std::uint8_t> pixels) {
        if (y == 1500 || y == 700 || y == 1900) throw std::runtime_error("row " + std::to_string(y));
        good.colourRow(y, pixels);
    };
    using Writer = std::function<void(const PictureRows&, const ByteSink&, const PictureWriting&)>;
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"bmp", [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writeBmp(r, s, w); }},
        {"png", [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writePng(r, s, w); }}};
    for (const auto& [name, write] : writers)
        for (int threads : {1, 3, 0}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(threads) + " threads");
            Bytes bytes;
            try {
                write(failing, into(bytes), {threads});
                ADD_FAILURE() << "the colouring's failure did not come out";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "row 700");
            }
            std::size_t written = 0;
            EXPECT_THROW(write(good,
                               [&](const void*, std::size_t size) {
                                   if ((written += size) > 100'000) throw std::runtime_error("No space left on device");
                               },
                               {threads}),
                         std::runtime_error);
            EXPECT_THROW(write(PictureRows{0, 10, PixelFormat::Argb32, good.colourRow}, into(bytes), {threads}),
                         std::invalid_argument);
            EXPECT_THROW(write(PictureRows{10, 10, PixelFormat::Argb32, nullptr}, into(bytes), {threads}),
                         std::invalid_argument);
        }
}

// Each writer, the GeoTIFF module's as the program loads it, calls writing.running once,
// on the calling thread, before that thread colours a row and before the last row is
// coloured, and only once its other threads run: one of them colours a row while it
// waits. (The picture has more bands than the writers make ahead, so no writer can
// finish its rows before running returns.)
TEST(PictureWriters, CallRunningOnceTheirThreadsRun) {
    const PictureRows good = rowsOf(largestMap());
    const GeoTiffPlace place{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, geographicGeoTiffKeys};
    using Writer = std::function<void(const PictureRows&, const ByteSink&, const PictureWriting&)>;
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"bmp", [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writeBmp(r, s, w); }},
        {"png", [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writePng(r, s, w); }},
        {"tif", [&place](const PictureRows& r, const ByteSink& s, const PictureWriting& w) {
             geoTiffFunctions().writeGeoTiff(r, place, s, w);
         }}};
    for (const auto& [name, write] : writers)
        for (int threads : {1, 3, 0}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(threads) + " threads");
            const bool several = (threads == 0 ? availableCores() : threads) > 1;
            const std::thread::id caller = std::this_thread::get_id();
            std::mutex lock;
            std::condition_variable rowDone;
            int rows = 0, rowsByCaller = 0, calls = 0;
            int rowsBefore = -1, rowsByCallerBefore = -1;
            bool othersRan = false;
            PictureRows counted = good;
            counted.colourRow = [&](int y, std::span<std::uint8_t> pixels) {
                good.colourRow(y, pixels);
                const std::lock_guard guard(lock);
                ++rows;
                if (std::this_thread::get_id() == caller) ++rowsByCaller;
                rowDone.notify_all();
            };
            PictureWriting writing{threads};
            writing.running = [&] {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                std::unique_lock held(lock);
                ++calls;
                rowsByCallerBefore = rowsByCaller;
                if (several)
                    othersRan = rowDone.wait_for(held, std::chrono::seconds(60), [&] { return rows > rowsByCaller; });
                rowsBefore = rows;
            };
            Bytes bytes;
            write(counted, into(bytes), writing);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(rows, good.height);
            EXPECT_EQ(rowsByCallerBefore, 0);
            if (!several) EXPECT_EQ(rowsBefore, 0);
            else EXPECT_TRUE(othersRan) << "no other thread coloured a row while running ran";
            EXPECT_LT(rowsBefore, good.height);
        }
}

}  // namespace
}  // namespace quorvel::test
