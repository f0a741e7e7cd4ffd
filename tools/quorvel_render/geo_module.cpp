// The GDAL side of quorvel-render, built as the module that geoFunctions() loads.
#include "gdaldem_colours.h"
#include "geo_functions.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quorvel {
namespace {

std::runtime_error gdalFailure(const char* what) {
    const char* message = CPLGetLastErrorMsg();
    return std::runtime_error(std::string(what) + (message && *message ? ": " + std::string(message) : ""));
}

OGRSpatialReference geographic() {
    OGRSpatialReference reference;
    if (reference.importFromEPSG(4326) != OGRERR_NONE) throw gdalFailure("cannot make EPSG:4326");
    // Longitude first, as a geotransform's x is.
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return reference;
}

struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};

std::vector<unsigned char> encodeGeoTiff(const std::uint32_t* argb, int width, int height,
                                         const std::array<double, 6>& geoTransform) {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    struct PopHandler {
        ~PopHandler() { CPLPopErrorHandler(); }
    } pop;
    GDALRegister_GTiff();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) throw gdalFailure("GDAL has no GTiff driver");
    static std::atomic<int> counter{0};
    const std::string name = "/vsimem/quorvel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tif";
    const char* options[] = {"COMPRESS=DEFLATE", "PHOTOMETRIC=RGB", nullptr};
    {
        std::unique_ptr<GDALDataset, CloseDataset> dataset(
            driver->Create(name.c_str(), width, height, 3, GDT_Byte, const_cast<char**>(options)));
        if (!dataset) throw gdalFailure("cannot make a GeoTIFF");
        std::array<double, 6> transform = geoTransform;
        const OGRSpatialReference reference = geographic();
        if (dataset->SetGeoTransform(transform.data()) != CE_None || dataset->SetSpatialRef(&reference) != CE_None)
            throw gdalFailure("cannot place the GeoTIFF");
        // 0xFFRRGGBB in the machine's order is blue, green, red, alpha in memory.
        const auto* bytes = reinterpret_cast<const unsigned char*>(argb);
        const int offsetOfBand[] = {2, 1, 0};
        for (int band = 1; band <= 3; ++band) {
            auto* data = const_cast<unsigned char*>(bytes + offsetOfBand[band - 1]);
            if (dataset->GetRasterBand(band)->RasterIO(GF_Write, 0, 0, width, height, data, width, height, GDT_Byte, 4,
                                                        static_cast<GSpacing>(width) * 4, nullptr) != CE_None)
                throw gdalFailure("cannot write the GeoTIFF's pixels");
        }
        dataset->FlushCache();
    }
    vsi_l_offset length = 0;
    GByte* encoded = VSIGetMemFileBuffer(name.c_str(), &length, TRUE);
    if (!encoded) throw gdalFailure("the GeoTIFF was not made");
    std::vector<unsigned char> out(encoded, encoded + length);
    CPLFree(encoded);
    return out;
}

std::string geographicWkt() {
    const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
    char* text = nullptr;
    if (geographic().exportToWkt(&text, options) != OGRERR_NONE || !text)
        throw gdalFailure("cannot write EPSG:4326 as text");
    std::string wkt(text);
    CPLFree(text);
    return wkt;
}

const GeoFunctions functions{encodeGeoTiff, geographicWkt, gdaldemHeightColours};

}  // namespace
}  // namespace quorvel

extern "C" __attribute__((visibility("default"))) const quorvel::GeoFunctions* quorvel_geo_functions() {
    return &quorvel::functions;
}
