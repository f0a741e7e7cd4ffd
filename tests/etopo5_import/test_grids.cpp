/*
 * Builds rasters through GDAL from a described shape, and reads grids, elevation files and hashes
 * back as plain values. The functions share no state of their own, and those that use GDAL
 * register its drivers first, so they can be called in any order. The GDAL ones throw when a
 * raster cannot be created, opened, read or written, while the others answer with false or an
 * empty result.
 */
#include "test_grids.h"

#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quorvel::test {

void writeRaster(const std::filesystem::path& file, const RasterShape& shape) {
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName(shape.driver.c_str());
    char** options = nullptr;
    // CSLAddString may move the list, so its result must replace the old pointer; null is the
    // empty list.
    for (const auto& option : shape.creationOptions) options = CSLAddString(options, option.c_str());
    GDALDatasetH dataset = GDALCreate(driver, file.c_str(), shape.width, shape.height, shape.bands, shape.type, options);
    CSLDestroy(options);
    if (!dataset) throw std::runtime_error("cannot create " + file.string());
    if (shape.georeferenced) {
        // GDAL takes a non-const pointer, hence a copy of the const shape's array.
        auto transform = shape.transform;
        GDALSetGeoTransform(dataset, transform.data());
    }
    if (!shape.srs.empty()) {
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRSetFromUserInput(srs, shape.srs.c_str());
        GDALSetSpatialRef(dataset, srs);
        OSRDestroySpatialReference(srs);
    }
    std::vector<double> row(static_cast<std::size_t>(shape.width));
    for (int b = 1; b <= shape.bands; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(dataset, b);
        if (shape.noData) GDALSetRasterNoDataValue(band, *shape.noData);
        if (!shape.unit.empty()) GDALSetRasterUnitType(band, shape.unit.c_str());
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) row[static_cast<std::size_t>(x)] = shape.value(b, x, y);
            // Writes one row at a time, so memory stays at one row of doubles; GDAL converts them
            // to the band's type.
            if (GDALRasterIO(band, GF_Write, 0, y, shape.width, 1, row.data(), shape.width, 1, GDT_Float64, 0, 0) !=
                CE_None)
                throw std::runtime_error("cannot write " + file.string());
        }
    }
    GDALClose(dataset);
}

std::vector<float> readRealGrid() {
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(RealGridFile, GA_ReadOnly);
    if (!dataset) throw std::runtime_error("cannot open the real grid");
    std::vector<float> heights(4320u * 2161u);
    const CPLErr read = GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, 4320, 2161, heights.data(), 4320,
                                     2161, GDT_Float32, 0, 0);
    // Closed before the check, so a failed read does not leak the dataset.
    GDALClose(dataset);
    if (read != CE_None) throw std::runtime_error("cannot read the real grid");
    return heights;
}

bool run(const std::string& command) { return std::system((command + " >/dev/null").c_str()) == 0; }

std::string sha256Of(const std::filesystem::path& file) {
    FILE* pipe = ::popen(("sha256sum " + quoted(file.string())).c_str(), "r");
    if (!pipe) return {};
    // 64 hex digits and the terminator; %64s stops at the blank before the file name.
    char hash[65] = {};
    const bool got = std::fscanf(pipe, "%64s", hash) == 1;
    ::pclose(pipe);
    return got ? hash : "";
}

std::vector<std::int16_t> readDatFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> heights(bytes.size() / 2);
    // High byte first: 0xFF 0x38 gives 0xFF38, which is -200. An odd last byte is ignored.
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<std::int16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return heights;
}

}  // namespace quorvel::test
