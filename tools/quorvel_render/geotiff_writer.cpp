/*
 * Writes a picture as an RGB GeoTIFF in strips or tiles. Bands of rows are coloured on the
 * pipeline's threads and handed to GDAL, which compresses them into a file in memory. The sink
 * gets the whole file in one call, after the dataset is closed, the errors are checked and the
 * coordinate system is in the keys, so a failure before that leaves the sink with nothing.
 */
#include "geotiff_writer.h"

#include "band_pipeline.h"
#include "gdal_support.h"
#include "geo_reference.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, CloseDataset>;

}  // namespace

// blockRows is the height of a strip or of a tile, depending on tileWidth: 0 leaves the file in
// strips as wide as the picture, while 256 with 256 block rows gives tiles of 256 x 256.
std::vector<std::string> geoTiffCreationOptions(const GeoTiffCompression& compression, int threads) {
    std::vector<std::string> options = {"COMPRESS=DEFLATE",
                                        "PHOTOMETRIC=RGB",
                                        "INTERLEAVE=PIXEL",
                                        "ZLEVEL=" + std::to_string(compression.level),
                                        "PREDICTOR=" + std::string(compression.horizontalPredictor ? "2" : "1"),
                                        "BLOCKYSIZE=" + std::to_string(compression.blockRows),
                                        "NUM_THREADS=" + std::to_string(threads)};
    if (compression.tileWidth > 0) {
        options.push_back("TILED=YES");
        options.push_back("BLOCKXSIZE=" + std::to_string(compression.tileWidth));
    }
    return options;
}

void writeGeoTiff(const PictureRows& rows, const GeoReference& place, const ByteSink& out,
                  const PictureWriting& writing, const GeoTiffCompression& compression) {
    checkPictureRows(rows);
    // TIFF wants both sides of a tile to be multiples of 16, but a strip may have any height: 0 x
    // 100 passes, 256 x 100 is refused.
    if (compression.blockRows <= 0 || compression.tileWidth < 0 || compression.tileWidth % 16 != 0 ||
        (compression.tileWidth > 0 && compression.blockRows % 16 != 0))
        throw std::invalid_argument("blocks of " + std::to_string(compression.tileWidth) + " x " +
                                    std::to_string(compression.blockRows) + " pixels are no GeoTIFF's");
    const QuietGdal quiet;
    GDALRegister_GTiff();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) throw gdalFailure("GDAL has no GTiff driver");

    OGRSpatialReference reference;
    if (reference.SetFromUserInput(place.crs.c_str()) != OGRERR_NONE)
        throw gdalFailure("GDAL does not know the coordinate system " + place.crs);
    // The geotransform's x is longitude or easting, whatever axis order the system's authority
    // defines.
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    // A band of the pipeline is whole blocks' rows, so that GDAL can compress each block
    // as soon as its rows are in.
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * 3;
    RowBands bands = RowBands::ofAbout(rows.height, rowBytes, std::size_t{1} << 20);
    // Rounded down to whole blocks, but at least one: with blocks of 32 rows, 100 rows become 96
    // and 10 become 32. A band that ended inside a block would leave GDAL waiting for the next one
    // to complete it.
    bands.rowsPerBand = std::max(1, bands.rowsPerBand / compression.blockRows) * compression.blockRows;
    const BandPipeline pipeline(bands.count(), writing.threads);

    // Outside the block below, so that the file outlives the dataset that writes to it.
    const GdalMemoryFile file;
    {
        CPLStringList options;
        for (const std::string& option : geoTiffCreationOptions(compression, pipeline.threads()))
            options.AddString(option.c_str());
        Dataset dataset(driver->Create(file.name().c_str(), rows.width, rows.height, 3, GDT_Byte, options.List()));
        if (!dataset) throw gdalFailure("cannot make a GeoTIFF");
        std::array<double, 6> transform = place.geoTransform;
        if (dataset->SetGeoTransform(transform.data()) != CE_None || dataset->SetSpatialRef(&reference) != CE_None)
            throw gdalFailure("cannot place the GeoTIFF");

        // One buffer for each slot, its memory reused by later bands, and one colourer for each
        // worker, so that no two workers share one.
        std::vector<std::vector<std::uint8_t>> bandSlots(pipeline.slotCount());
        std::vector<RowColourer> colourers;
        colourers.reserve(pipeline.threads());
        for (int i = 0; i < pipeline.threads(); ++i) colourers.emplace_back(rows, PixelFormat::Rgb24);
        pipeline.run(
            [&](int band, int slot, int worker) {
                const int first = bands.firstRow(band), end = bands.endRow(band);
                auto& bytes = bandSlots[slot];
                bytes.resize(static_cast<std::size_t>(end - first) * rowBytes);
                // Rows are placed relative to the band's first: in a band starting at row 128, row
                // 130 goes 2 * rowBytes into the buffer.
                for (int y = first; y < end; ++y)
                    colourers[worker].colour(y, bytes.data() + static_cast<std::size_t>(y - first) * rowBytes);
            },
            [&](int band, int slot) {
                const int first = bands.firstRow(band), count = bands.endRow(band) - first;
                // The buffer is interleaved by pixel: 3 bytes from pixel to pixel, rowBytes from
                // row to row and 1 from channel to channel. The null band list stands for bands 1,
                // 2 and 3 in order.
                if (dataset->RasterIO(GF_Write, 0, first, rows.width, count, bandSlots[slot].data(), rows.width,
                                      count, GDT_Byte, 3, nullptr, 3, static_cast<GSpacing>(rowBytes), 1,
                                      nullptr) != CE_None)
                    throw gdalFailure("cannot write the GeoTIFF's pixels");
            });
        dataset->FlushCache(true);
    }
    // Closing the dataset can still write, and its deleter returns nothing, so a failure there
    // shows only as GDAL's last error.
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        throw gdalFailure("cannot finish the GeoTIFF");
    // GDAL has GeoTIFF keys for some methods only (none for Equal Earth in 3.6); the rest
    // it leaves in a sidecar, which the map's file would not carry.
    citeSystemInKeysWhereGdalCouldNot(file.name(), place);
    vsi_l_offset length = 0;
    // FALSE leaves the buffer with the memory file, so it is not freed here and must be used while
    // that file exists.
    GByte* bytes = VSIGetMemFileBuffer(file.name().c_str(), &length, FALSE);
    if (!bytes) throw gdalFailure("the GeoTIFF was not made");
    out(bytes, static_cast<std::size_t>(length));
}

}  // namespace quorvel
