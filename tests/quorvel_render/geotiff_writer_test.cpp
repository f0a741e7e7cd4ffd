// GDAL itself reads what the writers make: the GeoTIFF's pixels, place and blocks, and the
// PNG's pixels.

#include "geotiff_writer.h"
#include "picture_test_support.h"
#include "png_writer.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quorvel::test {
namespace {

struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, CloseDataset>;

// GDAL's reading of the file's bytes, from a file in its memory.
class Opened {
public:
    explicit Opened(Bytes bytes) : bytes_(std::move(bytes)) {
        static int counter = 0;
        name_ = "/vsimem/writer-test-" + std::to_string(counter++);
        VSIFCloseL(VSIFileFromMemBuffer(name_.c_str(), bytes_.data(), bytes_.size(), FALSE));
        GDALAllRegister();
        dataset_.reset(GDALDataset::Open(name_.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    }
    ~Opened() {
        dataset_.reset();
        VSIUnlink(name_.c_str());
    }
    GDALDataset* operator->() const { return dataset_.get(); }
    explicit operator bool() const { return dataset_ != nullptr; }

    // Red, green and blue of every pixel, rows from the top.
    Bytes rgb() const {
        const int w = dataset_->GetRasterXSize(), h = dataset_->GetRasterYSize();
        Bytes pixels(static_cast<std::size_t>(w) * h * 3);
        if (dataset_->RasterIO(GF_Read, 0, 0, w, h, pixels.data(), w, h, GDT_Byte, 3, nullptr, 3,
                               static_cast<GSpacing>(w) * 3, 1, nullptr) != CE_None)
            ADD_FAILURE() << "GDAL cannot read the pixels";
        return pixels;
    }

private:
    Bytes bytes_;
    std::string name_;
    Dataset dataset_;
};

Bytes geoTiffOf(const PictureRows& rows, const GeoReference& place, int threads,
                const GeoTiffCompression& compression = {}) {
    Bytes bytes;
    writeGeoTiff(rows, place, into(bytes), {threads}, compression);
    return bytes;
}

const GeoReference WholeEarth{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, "EPSG:4326"};

// The largest map reads back pixel for pixel whatever the number of threads, with the
// chosen compression and blocks, the picture's place and its coordinate system.
TEST(GeoTiffWriter, ReadsBackAsThePicture) {
    const ImageSurface& map = largestMap();
    const Bytes expected = rgbOf(map);
    for (int threads : {1, 2, 0}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const Opened file(geoTiffOf(rowsOf(map), WholeEarth, threads));
        ASSERT_TRUE(file);
        EXPECT_STREQ(file->GetDriver()->GetDescription(), "GTiff");
        ASSERT_EQ(file->GetRasterCount(), 3);
        EXPECT_TRUE(file.rgb() == expected);
        EXPECT_STREQ(file->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE"), "DEFLATE");
        EXPECT_STREQ(file->GetMetadataItem("INTERLEAVE", "IMAGE_STRUCTURE"), "PIXEL");
        int blockWidth = 0, blockHeight = 0;
        file->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
        EXPECT_EQ(blockWidth, 4320);
        EXPECT_EQ(blockHeight, 32);
        EXPECT_EQ(file->GetRasterBand(1)->GetColorInterpretation(), GCI_RedBand);
        double transform[6];
        ASSERT_EQ(file->GetGeoTransform(transform), CE_None);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(transform[i], WholeEarth.geoTransform[i]) << i;
        ASSERT_NE(file->GetSpatialRef(), nullptr);
        EXPECT_STREQ(file->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    }
}

// Every block shape and predictor, bands and blocks that do not line up with the
// picture's height, and coordinate systems given as WKT and as a PROJ string.
TEST(GeoTiffWriter, KeepsPixelsAndPlaceForEveryBlockShape) {
    const ImageSurface picture = noise(300, 203, 9);
    OGRSpatialReference mercator;
    ASSERT_EQ(mercator.importFromEPSG(3857), OGRERR_NONE);
    char* wkt = nullptr;
    ASSERT_EQ(mercator.exportToWkt(&wkt), OGRERR_NONE);
    const std::string mercatorWkt = wkt;
    CPLFree(wkt);
    struct Case {
        GeoTiffCompression compression;
        std::string crs;
        const char* projection;  // the PROJ name GDAL reads back
    };
    for (const Case& c :
         {Case{{false, 1, 32, 0}, mercatorWkt, "merc"}, Case{{true, 6, 1, 0}, "+proj=robin +datum=WGS84", "robin"},
          Case{{false, 9, 64, 64}, "+proj=moll +datum=WGS84", "moll"}, Case{{true, 1, 7, 0}, "EPSG:4326", nullptr}}) {
        SCOPED_TRACE(c.crs);
        const GeoReference place{{-1000.5, 25.0, 0.0, 5000.25, 0.0, -25.0}, c.crs};
        const Opened file(geoTiffOf(rowsOf(picture), place, 3, c.compression));
        ASSERT_TRUE(file);
        EXPECT_TRUE(file.rgb() == rgbOf(picture));
        int blockWidth = 0, blockHeight = 0;
        file->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
        EXPECT_EQ(blockWidth, c.compression.tileWidth ? c.compression.tileWidth : 300);
        EXPECT_EQ(blockHeight, c.compression.blockRows);
        double transform[6];
        ASSERT_EQ(file->GetGeoTransform(transform), CE_None);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(transform[i], place.geoTransform[i]) << i;
        const OGRSpatialReference* read = file->GetSpatialRef();
        ASSERT_NE(read, nullptr);
        if (c.projection) {
            char* proj = nullptr;
            ASSERT_EQ(read->exportToProj4(&proj), OGRERR_NONE);
            EXPECT_NE(std::string(proj).find(std::string("+proj=") + c.projection), std::string::npos) << proj;
            CPLFree(proj);
        } else {
            EXPECT_TRUE(read->IsGeographic());
        }
    }
}

// A coordinate system GDAL does not know and a failing colouring come out as errors, and
// nothing reaches the sink.
TEST(GeoTiffWriter, ReportsWhatStoppedIt) {
    const ImageSurface picture = noise(40, 100, 2);
    Bytes bytes;
    try {
        writeGeoTiff(rowsOf(picture), {WholeEarth.geoTransform, "EPSG:99999999"}, into(bytes));
        ADD_FAILURE() << "an unknown coordinate system was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("EPSG:99999999"), std::string::npos) << e.what();
    }
    PictureRows failing = rowsOf(picture);
    failing.colourRow = [](int y, std::span<std::uint8_t>) { throw std::runtime_error("row " + std::to_string(y)); };
    try {
        writeGeoTiff(failing, WholeEarth, into(bytes), {4});
        ADD_FAILURE() << "the colouring's failure did not come out";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "row 0");
    }
    EXPECT_TRUE(bytes.empty());
}

// GDAL's PNG driver reads the PNG writer's file as the picture.
TEST(PngWriter, GdalReadsThePicture) {
    const ImageSurface& map = largestMap();
    Bytes png;
    writePng(rowsOf(map), into(png));
    const Opened file(std::move(png));
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->GetDriver()->GetDescription(), "PNG");
    EXPECT_TRUE(file.rgb() == rgbOf(map));
}

}  // namespace
}  // namespace quorvel::test
