// GDAL itself reads what the writers make: the GeoTIFF's pixels, place and strips, and the
// PNG's pixels.

#include "geo_reference.h"
#include "geographic_system.h"
#include "geotiff_writer.h"
#include "picture_test_support.h"
#include "png_writer.h"
#include "world_projection.h"

#include "temp_folder.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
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

    // Red, green and blue of every pixel, rows from the top, and with the alpha.
    Bytes rgb() const { return bands(3); }
    Bytes rgba() const { return bands(4); }

private:
    Bytes bands(int count) const {
        const int w = dataset_->GetRasterXSize(), h = dataset_->GetRasterYSize();
        Bytes pixels(static_cast<std::size_t>(w) * h * static_cast<std::size_t>(count));
        if (dataset_->RasterIO(GF_Read, 0, 0, w, h, pixels.data(), w, h, GDT_Byte, count, nullptr, count,
                               static_cast<GSpacing>(w) * count, 1, nullptr) != CE_None)
            ADD_FAILURE() << "GDAL cannot read the pixels";
        return pixels;
    }

    Bytes bytes_;
    std::string name_;
    Dataset dataset_;
};

Bytes geoTiffOf(const PictureRows& rows, const GeoTiffPlace& place, int threads,
                const GeoTiffCompression& compression = {}) {
    Bytes bytes;
    writeGeoTiff(rows, place, into(bytes), {threads}, compression);
    return bytes;
}

const GeoTiffPlace WholeEarth{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, geographicGeoTiffKeys};

// The largest map reads back pixel for pixel, with the chosen compression and strips, the
// picture's place and its coordinate system; the same bytes whatever the number of
// threads.
TEST(GeoTiffWriter, ReadsBackAsThePicture) {
    const ImageSurface& map = largestMap();
    const Bytes expected = rgbOf(map);
    const Bytes bytes = geoTiffOf(rowsOf(map), WholeEarth, 1);
    for (int threads : {2, 0}) EXPECT_TRUE(geoTiffOf(rowsOf(map), WholeEarth, threads) == bytes) << threads << " threads";
    const Opened file(bytes);
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->GetDriver()->GetDescription(), "GTiff");
    ASSERT_EQ(file->GetRasterCount(), 4);
    EXPECT_TRUE(file.rgb() == expected);
    // A picture without an alpha of its own is opaque.
    const Bytes rgba = file.rgba();
    for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i], 0xFF) << "pixel " << i / 4;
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

// A picture's alpha goes into the file as it is, not multiplied into the colours, which
// are the picture's under a transparent pixel too; the same bytes whatever the threads.
TEST(GeoTiffWriter, KeepsThePicturesAlphaApartFromItsColours) {
    const int width = 97, height = 70;
    Bytes rgba(static_cast<std::size_t>(width) * height * 4);
    std::mt19937 random(5);
    for (auto& byte : rgba) byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = (i / 4) % 7 < 3 ? 0x00 : 0xFF;
    const PictureRows rows{width, height, PixelFormat::Rgba32, [&](int y, std::span<std::uint8_t> pixels) {
                               std::memcpy(pixels.data(), rgba.data() + static_cast<std::size_t>(y) * width * 4,
                                           pixels.size());
                           }};
    const GeoTiffCompression strips{1, 16};
    const Bytes bytes = geoTiffOf(rows, WholeEarth, 1, strips);
    EXPECT_TRUE(geoTiffOf(rows, WholeEarth, 3, strips) == bytes);
    const Opened file(bytes);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetRasterCount(), 4);
    EXPECT_TRUE(file.rgba() == rgba);
    EXPECT_EQ(file->GetRasterBand(4)->GetColorInterpretation(), GCI_AlphaBand);
    EXPECT_STREQ(file->GetMetadataItem("INTERLEAVE", "IMAGE_STRUCTURE"), "PIXEL");

    // What tells unassociated alpha from premultiplied, which GDAL does not say.
    const TempFolder folder;
    writeBytes(folder / "alpha.tif", bytes);
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen((folder / "alpha.tif").c_str(), "r"), TIFFClose);
    ASSERT_TRUE(tiff);
    std::uint16_t samples = 0, photometric = 0, extraCount = 0;
    std::uint16_t* extra = nullptr;
    EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples), 1);
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric), 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
    ASSERT_EQ(TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra), 1);
    ASSERT_EQ(extraCount, 1);
    EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
}

// The plate carree maps' system, known without GDAL, is what GDAL writes for EPSG:4326,
// in GeoTIFF keys, in a .prj file and in the sidecar of a PNG.
TEST(GeoTiffWriter, TheGeographicSystemIsGdals) {
    const GeoReference gdals{WholeEarth.geoTransform, "EPSG:4326"};
    EXPECT_TRUE(geographicGeoTiffKeys() == geoTiffKeysOf(gdals));
    EXPECT_EQ(geographicEsriWkt(), esriWkt(gdals));
    EXPECT_EQ(geographicPamXml(), pamSystemXml(gdals));
}

// The system of the sidecar beside a PNG or BMP as GDAL itself writes it there, for the
// plate carree maps' and each projection's: GDAL's PNG driver, given a picture with the
// system, leaves a sidecar that holds it in the same words (with the geotransform, which
// the world file holds instead).
TEST(GeoTiffWriter, TheSidecarsSystemIsGdals) {
    GDALAllRegister();
    const std::array<double, 6> transform{-1000.5, 25.0, 0.0, 5000.25, 0.0, -25.0};
    for (const GeoReference& reference :
         {GeoReference{transform, "EPSG:4326"}, projectedReference({WorldProjection::Robinson, 10.5}, transform),
          projectedReference({WorldProjection::Mollweide, -75}, transform),
          projectedReference({WorldProjection::EqualEarth, 180}, transform),
          projectedReference({WorldProjection::PlateCarree, 33.25}, transform)}) {
        const std::string ours = pamSystemXml(reference);
        SCOPED_TRACE(ours);
        const std::string name = "/vsimem/sidecar-test.png";
        {
            Dataset memory(GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 4, 2, 3, GDT_Byte, nullptr));
            ASSERT_TRUE(memory);
            OGRSpatialReference system;
            ASSERT_EQ(system.SetFromUserInput(reference.crs.c_str()), OGRERR_NONE);
            system.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            std::array<double, 6> t = transform;
            ASSERT_EQ(memory->SetSpatialRef(&system), CE_None);
            ASSERT_EQ(memory->SetGeoTransform(t.data()), CE_None);
            Dataset png(GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(name.c_str(), memory.get(), FALSE,
                                                                                  nullptr, nullptr, nullptr));
            ASSERT_TRUE(png);
        }
        vsi_l_offset size = 0;
        GByte* sidecar = VSIGetMemFileBuffer((name + ".aux.xml").c_str(), &size, FALSE);
        ASSERT_NE(sidecar, nullptr) << "GDAL wrote no sidecar";
        const std::string gdals(reinterpret_cast<const char*>(sidecar), size);
        VSIUnlink((name + ".aux.xml").c_str());
        VSIUnlink(name.c_str());
        // Ours is GDAL's first two lines and its last.
        const std::size_t srsEnd = gdals.find("</SRS>\n");
        ASSERT_NE(srsEnd, std::string::npos) << gdals;
        EXPECT_EQ(ours, gdals.substr(0, srsEnd + 7) + "</PAMDataset>\n") << gdals;
        EXPECT_TRUE(gdals.ends_with("</PAMDataset>\n")) << gdals;
    }
}

// Every strip height and level, strips that do not line up with the picture's height or
// are taller than it, and coordinate systems given as WKT and as a PROJ string, with
// GDAL's keys for them.
TEST(GeoTiffWriter, KeepsPixelsAndPlaceForEveryStripShape) {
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
    for (const Case& c : {Case{{1, 32}, mercatorWkt, "merc"}, Case{{6, 1}, "+proj=robin +datum=WGS84", "robin"},
                          Case{{12, 64}, "+proj=moll +datum=WGS84", "moll"}, Case{{1, 7}, "EPSG:4326", nullptr},
                          Case{{2, 500}, "+proj=eqearth +datum=WGS84", "eqearth"}}) {
        SCOPED_TRACE(c.crs);
        const GeoReference reference{{-1000.5, 25.0, 0.0, 5000.25, 0.0, -25.0}, c.crs};
        const GeoTiffPlace place{reference.geoTransform, [&] { return geoTiffKeysOf(reference); }};
        const Opened file(geoTiffOf(rowsOf(picture), place, 3, c.compression));
        ASSERT_TRUE(file);
        EXPECT_TRUE(file.rgb() == rgbOf(picture));
        int blockWidth = 0, blockHeight = 0;
        file->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
        EXPECT_EQ(blockWidth, 300);
        EXPECT_EQ(blockHeight, std::min(c.compression.stripRows, 203));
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

// A coordinate system GDAL does not know, a failing colouring, and a place or a
// compression no GeoTIFF holds come out as errors, and nothing reaches the sink.
TEST(GeoTiffWriter, ReportsWhatStoppedIt) {
    const ImageSurface picture = noise(40, 100, 2);
    Bytes bytes;
    try {
        const GeoReference unknown{WholeEarth.geoTransform, "EPSG:99999999"};
        writeGeoTiff(rowsOf(picture), {unknown.geoTransform, [&] { return geoTiffKeysOf(unknown); }}, into(bytes));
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
    GeoTiffPlace rotated = WholeEarth;
    rotated.geoTransform[2] = 0.5;
    EXPECT_THROW(writeGeoTiff(rowsOf(picture), rotated, into(bytes)), std::invalid_argument);
    EXPECT_THROW(writeGeoTiff(rowsOf(picture), {WholeEarth.geoTransform, nullptr}, into(bytes)), std::invalid_argument);
    for (const GeoTiffCompression bad : {GeoTiffCompression{0, 32}, GeoTiffCompression{13, 32}, GeoTiffCompression{1, 0}})
        EXPECT_THROW(writeGeoTiff(rowsOf(picture), WholeEarth, into(bytes), {}, bad), std::invalid_argument);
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
