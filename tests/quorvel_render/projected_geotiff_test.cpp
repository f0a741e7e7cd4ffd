/*
 * Checks that a projected world map, saved as a GeoTIFF or as a PNG with small text files beside
 * it, is put by GDAL where the map's own sampling put it. The fixture samples the world for one
 * projection and centre, takes the geotransform from that sampling and makes a test picture; its
 * tests write files from these into a temporary folder, open them anew and pass the result to
 * expectPlaced. A dataset just written has to be closed before its file is read back.
 */
#include "geo_reference.h"
#include "geotiff_writer.h"
#include "temp_folder.h"
#include "world_projection.h"

#include <cpl_conv.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, CloseDataset>;

// Gives an empty pointer when GDAL cannot open the file, so the tests assert on it before use.
Dataset openRead(const fs::path& file) {
    return Dataset(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
}

// The system as WKT2 on one line, where the projection stands as METHOD["..."], the form
// expectPlaced looks for. GDAL allocates the text, so it is copied before CPLFree; a failed export
// that leaves it null gives an empty string.
std::string wkt2(const OGRSpatialReference& reference) {
    const char* options[] = {"FORMAT=WKT2_2019", "MULTILINE=NO", nullptr};
    char* text = nullptr;
    reference.exportToWkt(&text, options);
    std::string out = text ? text : "";
    CPLFree(text);
    return out;
}

// A small picture whose every pixel differs from its neighbours.
std::vector<std::uint32_t> testPicture(int width, int height) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The product is shifted before the cast, and what reaches above bit 23 is swallowed by the
    // full alpha: pixel 1 is 0xFF9E3779, pixel 2 is 0xFF3C6EF3.
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    return argb;
}

// The GeoTIFF that the writer makes of a picture of 0xFFRRGGBB pixels, with GDAL's keys
// for the system, as quorvel-render writes a projected map's.
std::vector<unsigned char> geoTiffOf(const std::vector<std::uint32_t>& argb, int width, int height,
                                     const GeoReference& reference) {
    std::vector<unsigned char> bytes;
    // The keys come from a callable that holds the reference by address, which is sound here
    // because the reference outlives the call to the writer.
    const GeoTiffPlace place{reference.geoTransform, [&] { return geoTiffKeysOf(reference); }};
    writeGeoTiff(rowsOfArgbPicture(argb.data(), width, height), place, [&](const void* data, std::size_t size) {
        const auto* from = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), from, from + size);
    });
    return bytes;
}

class ProjectedPlacement : public ::testing::TestWithParam<MapProjection> {
protected:
    static void SetUpTestSuite() {
        GDALRegister_GTiff();
        GDALRegister_PNG();
        GDALRegister_MEM();
    }
    // A placement as GDAL reads it: the method named, the central meridian, and a pixel
    // whose centre GDAL places where the map's own sampling found it on the Earth.
    void expectPlaced(const OGRSpatialReference* reference, GDALDataset& dataset) {
        const MapProjection& map = GetParam();
        // A failed ASSERT in this helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(reference);
        const std::string text = wkt2(*reference);
        EXPECT_NE(text.find(std::string("METHOD[\"") + infoOf(map.projection).method + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("World Geodetic System 1984"), std::string::npos) << text;
        EXPECT_EQ(reference->GetProjParm(SRS_PP_CENTRAL_MERIDIAN, -999), map.centre) << text;
        std::array<double, 6> read{};
        ASSERT_EQ(dataset.GetGeoTransform(read.data()), CE_None);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(read[i], geoTransform_[i]) << i;

        OGRSpatialReference geographic;
        geographic.importFromEPSG(4326);
        // EPSG:4326 by its own definition gives latitude first. The traditional order on both
        // systems makes px the easting and then the longitude, py the northing and then the
        // latitude.
        geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        OGRSpatialReference source(*reference);
        source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        std::unique_ptr<OGRCoordinateTransformation> toGeographic(
            OGRCreateCoordinateTransformation(&source, &geographic));
        ASSERT_TRUE(toGeographic);
        const int x = Width / 4, y = Height / 3;
        // The half added goes from the pixel's corner to its centre: column 16 and row 10 are
        // taken at 16.5 and 10.5 pixels. The rotation terms are left out, so this holds for a
        // north-up map.
        double px = read[0] + (x + 0.5) * read[1], py = read[3] + (y + 0.5) * read[5];
        ASSERT_TRUE(toGeographic->Transform(1, &px, &py));
        const ProjectedRow& row = sampling_.rows()[static_cast<std::size_t>(y)];
        EXPECT_NEAR(py, row.latitude, 1e-7);
        // The same meridian may come back a whole turn away, as 180.1 and -179.9; the remainder by
        // 360 makes that difference zero.
        EXPECT_NEAR(std::remainder(px - sampling_.longitudeAt(row, x), 360.0), 0.0, 1e-7);
    }

    static constexpr int Width = 64, Height = 32;
    // Members are initialised in the order they are declared, so sampling_ has to stay above
    // geoTransform_, which is fitted from it.
    ProjectedSampling sampling_ = sampleWorld(GetParam(), Width, Height, etopo5Shape(WideRowLayout));
    std::array<double, 6> geoTransform_ = sampling_.fit().geoTransform();
    std::vector<std::uint32_t> picture_ = testPicture(Width, Height);
    test::TempFolder folder_;
};

// The GeoTIFF alone, with nothing beside it, places the map and holds its pixels.
TEST_P(ProjectedPlacement, TheGeoTiffCarriesItsCoordinateSystemInItsKeys) {
    const auto bytes = geoTiffOf(picture_, Width, Height, projectedReference(GetParam(), geoTransform_));
    const fs::path file = folder_ / "map.tif";
    test::writeBytes(file, bytes);
    {
        const Dataset dataset = openRead(file);
        ASSERT_TRUE(dataset);
        expectPlaced(dataset->GetSpatialRef(), *dataset);
        std::vector<std::uint8_t> band(static_cast<std::size_t>(Width * Height));
        for (int b = 1; b <= 3; ++b) {
            ASSERT_EQ(dataset->GetRasterBand(b)->RasterIO(GF_Read, 0, 0, Width, Height, band.data(), Width, Height,
                                                          GDT_Byte, 0, 0, nullptr),
                      CE_None);
            // Band 1 is red, shifted down by 16 bits, and band 3 blue, by none: pixel 1,
            // 0xFF9E3779, reads 0x9E, 0x37, 0x79.
            for (std::size_t i = 0; i < band.size(); ++i)
                ASSERT_EQ(band[i], (picture_[i] >> (8 * (3 - b))) & 0xFFu) << "band " << b << " pixel " << i;
        }
    }
    // Listed after the dataset is closed, so that a sidecar GDAL saved on closing would be seen as
    // well.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"map.tif"});
}

// A world file beside a PNG places it as the GeoTIFF is placed, in the coordinate
// system the .prj names to the tools that read one, and the sidecar names to GDAL, which
// reads no .prj beside a PNG or BMP.
TEST_P(ProjectedPlacement, AWorldFileAndPrjPlaceAPicture) {
    {
        // The pixels stay as the memory dataset starts them, since placement alone is tested; the
        // block's end closes the PNG before it is opened for reading.
        Dataset memory(GetGDALDriverManager()->GetDriverByName("MEM")->Create("", Width, Height, 3, GDT_Byte, nullptr));
        ASSERT_TRUE(memory);
        Dataset png(GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(
            (folder_ / "map.png").c_str(), memory.get(), FALSE, nullptr, nullptr, nullptr));
        ASSERT_TRUE(png);
    }
    // A sidecar left by the copy could name a system of its own and spoil the check below that
    // GDAL finds none.
    fs::remove(folder_ / "map.png.aux.xml");
    const auto& t = geoTransform_;
    char world[256];
    // A world file goes by the first pixel's centre and a geotransform by its outer corner, hence
    // the half pixels. Seventeen digits bring a double back unchanged.
    std::snprintf(world, sizeof world, "%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n%.17g\n", t[1], t[4], t[2], t[5],
                  t[0] + t[1] / 2, t[3] + t[5] / 2);
    const GeoReference reference = projectedReference(GetParam(), geoTransform_);
    const std::string prj = esriWkt(reference) + "\n", sidecar = pamSystemXml(reference);
    test::writeBytes(folder_ / "map.pgw", std::vector<std::uint8_t>(world, world + std::string(world).size()));
    test::writeBytes(folder_ / "map.prj", std::vector<std::uint8_t>(prj.begin(), prj.end()));
    {
        const Dataset dataset = openRead(folder_ / "map.png");
        ASSERT_TRUE(dataset);
        EXPECT_EQ(dataset->GetSpatialRef(), nullptr);
        OGRSpatialReference fromPrj;
        ASSERT_EQ(fromPrj.SetFromUserInput((folder_ / "map.prj").c_str()), OGRERR_NONE);
        expectPlaced(&fromPrj, *dataset);
    }
    test::writeBytes(folder_ / "map.png.aux.xml", std::vector<std::uint8_t>(sidecar.begin(), sidecar.end()));
    const Dataset dataset = openRead(folder_ / "map.png");
    ASSERT_TRUE(dataset);
    expectPlaced(dataset->GetSpatialRef(), *dataset);
}

// The centres of -180 and 180 put the middle of the map on the antimeridian. gtest pairs these
// maps with the suite's tests when the program starts, so the TEST_P further down runs on them
// too.
INSTANTIATE_TEST_SUITE_P(
    Maps, ProjectedPlacement,
    ::testing::Values(MapProjection{WorldProjection::Robinson, 10.5}, MapProjection{WorldProjection::Mollweide, -75},
                      MapProjection{WorldProjection::EqualEarth, 10.5}, MapProjection{WorldProjection::EqualEarth, -180},
                      MapProjection{WorldProjection::PlateCarree, 10.5}, MapProjection{WorldProjection::PlateCarree, -75},
                      MapProjection{WorldProjection::Robinson, 180}),
    [](const auto& info) {
        // Test names take letters, digits and underscores and must differ. Ten times the centre
        // keeps the half degree: 10.5 gives 105, and -75 gives -750, then m750.
        std::string name = std::string(infoOf(info.param.projection).name) + "_" +
                           std::to_string(static_cast<int>(info.param.centre * 10));
        for (char& c : name)
            if (c == '-') c = 'm';
        return name;
    });

// The key fix as a step of its own, on the file of an encoder that named no system at
// all: the file then places the map as one GDAL wrote keys for.
TEST_P(ProjectedPlacement, TheSystemCitedInTheKeysOfAnotherEncodersFile) {
    const GeoReference reference = projectedReference(GetParam(), geoTransform_);
    // The file starts with a geographic reference over the same geotransform, so the projected
    // method expectPlaced looks for has to come from citeSystemInKeys, which changes the bytes in
    // place.
    auto bytes = geoTiffOf(picture_, Width, Height, geographicReference(geoTransform_));
    citeSystemInKeys(bytes, reference);
    const fs::path file = folder_ / "map.tif";
    test::writeBytes(file, bytes);
    const Dataset dataset = openRead(file);
    ASSERT_TRUE(dataset);
    expectPlaced(dataset->GetSpatialRef(), *dataset);
}

TEST(ProjectedGeoTiff, APictureWithoutPixelsOrNoGeoTiffIsAnError) {
    const std::array<double, 6> transform{0, 1, 0, 0, 0, -1};
    EXPECT_THROW(geoTiffOf({}, 0, 0, projectedReference({WorldProjection::Robinson, 0}, transform)),
                 std::invalid_argument);
    std::vector<unsigned char> notTiff{'B', 'M', 0, 0};
    EXPECT_THROW(citeSystemInKeys(notTiff, projectedReference({WorldProjection::EqualEarth, 0}, transform)),
                 std::runtime_error);
    // A refused call must leave the caller's bytes as they were.
    EXPECT_EQ(notTiff, (std::vector<unsigned char>{'B', 'M', 0, 0}));
}

}  // namespace
}  // namespace quorvel
