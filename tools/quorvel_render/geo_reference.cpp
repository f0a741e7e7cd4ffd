/*
 * Encodes a picture of 32-bit pixels as an RGB GeoTIFF in a map projection on WGS 84, and gives
 * that projection's system as ESRI text. GDAL writes the file under /vsimem; if it leaves a
 * sidecar there, the file is reopened through libtiff, with callbacks onto GDAL's virtual files,
 * and libgeotiff writes the system into its keys. Only then are the finished bytes taken out. Both
 * public functions build the system with spatialReference, so the text and the picture agree, and
 * both silence GDAL while they run.
 */
#include "projected_geotiff.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <geotiff/geotiff.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quorvel {
namespace {

// Call it straight after the failing GDAL call: a later one can replace the last error message
// read here.
std::runtime_error gdalFailure(const std::string& what) {
    const char* message = CPLGetLastErrorMsg();
    return std::runtime_error(what + (message && *message ? ": " + std::string(message) : ""));
}

// GDAL's messages go into the exceptions, not onto the terminal.
struct QuietGdal {
    // The quiet handler only stops the printing; GDAL still records the last error, which
    // gdalFailure and the check after closing read.
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
    // Each object pops exactly the one handler it pushed; a copy would pop a handler that belongs
    // to somebody else.
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// The PROJ text gives the method and its parameters; the next two calls put in the named WGS 84
// datum and a readable name, such as "WGS 84 / Robinson". Each step needs the one before it, and
// the first failure stops the chain.
OGRSpatialReference spatialReference(const MapProjection& map) {
    OGRSpatialReference reference;
    const std::string definition = projDefinition(map) + " +units=m +no_defs";
    if (reference.importFromProj4(definition.c_str()) != OGRERR_NONE || reference.SetWellKnownGeogCS("WGS84") != OGRERR_NONE ||
        reference.SetProjCS((std::string("WGS 84 / ") + infoOf(map.projection).method).c_str()) != OGRERR_NONE)
        throw gdalFailure("cannot make the coordinate system \"" + definition + "\"");
    reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return reference;
}

std::string esriWkt(const OGRSpatialReference& reference) {
    const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
    char* text = nullptr;
    if (reference.exportToWkt(&text, options) != OGRERR_NONE || !text) {
        // A failed export may or may not have set the text; CPLFree accepts null, so both cases
        // are covered.
        CPLFree(text);
        throw gdalFailure("cannot write the coordinate system as ESRI text");
    }
    std::string wkt(text);
    CPLFree(text);
    return wkt;
}

struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};

// libtiff reading and writing a file of GDAL's virtual file system.
VSILFILE* fileOf(thandle_t handle) { return static_cast<VSILFILE*>(handle); }
tmsize_t readVsi(thandle_t h, void* data, tmsize_t size) {
    // With an item size of 1 the count returned is in bytes, which is what libtiff compares with
    // the size it asked for to notice a short read.
    return static_cast<tmsize_t>(VSIFReadL(data, 1, static_cast<size_t>(size), fileOf(h)));
}
tmsize_t writeVsi(thandle_t h, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(VSIFWriteL(data, 1, static_cast<size_t>(size), fileOf(h)));
}
toff_t seekVsi(thandle_t h, toff_t offset, int whence) {
    if (VSIFSeekL(fileOf(h), offset, whence) != 0) return static_cast<toff_t>(-1);
    // VSIFSeekL returns only success or failure, while libtiff expects the new position, so that
    // is asked for separately.
    return VSIFTellL(fileOf(h));
}
// Does nothing, because writeEsriCitationKeys owns the file: it closes it after XTIFFClose and
// checks the result. Closing here too would close it twice.
int closeVsi(thandle_t) { return 0; }
toff_t sizeVsi(thandle_t h) {
    const vsi_l_offset here = VSIFTellL(fileOf(h));
    VSIFSeekL(fileOf(h), 0, SEEK_END);
    const vsi_l_offset size = VSIFTellL(fileOf(h));
    // The position is put back, so that asking for the size does not disturb a read or write in
    // progress.
    VSIFSeekL(fileOf(h), here, SEEK_SET);
    return size;
}
// Zero tells libtiff that the file cannot be mapped into memory, so it goes through readVsi
// instead.
int noMapping(thandle_t, void**, toff_t*) { return 0; }
void noUnmapping(thandle_t, void*, toff_t) {}

// libtiff's first complaint, kept for the exception.
int keepTiffError(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
    auto& first = *static_cast<std::string*>(userData);
    // Later messages are dropped, as they often only follow from the first. One longer than 511
    // characters is cut by vsnprintf.
    if (first.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        first = std::string(module ? module : "libtiff") + ": " + text;
    }
    // A result of 1 tells libtiff that the message is dealt with, so its global handler does not
    // print it as well.
    return 1;
}
int ignoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The coordinate system that GDAL could only put beside the file, written into its
// GeoTIFF keys the way GDAL writes one it has no keys for (Mollweide, for instance): a
// user-defined model whose citation is the system's ESRI text, which GDAL reads back.
void writeEsriCitationKeys(const std::string& name, const OGRSpatialReference& reference) {
    const std::string citation = "ESRI PE String = " + esriWkt(reference);
    // Opened for update without truncation: the pixels already written must stay, and only the
    // keys are added.
    VSILFILE* file = VSIFOpenL(name.c_str(), "r+b");
    if (!file) throw gdalFailure("cannot reopen the GeoTIFF");
    std::string problem;
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepTiffError, &problem);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreTiffWarning, nullptr);
    XTIFFInitialize();  // libgeotiff's tags, known to libtiff from here on
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), "r+", file, readVsi, writeVsi, seekVsi, closeVsi, sizeVsi,
                                   noMapping, noUnmapping, options.get());
    bool written = false;
    if (tiff) {
        if (GTIF* keys = GTIFNew(tiff)) {
            GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
            GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
            GTIFKeySet(keys, GTCitationGeoKey, TYPE_ASCII, 0, reference.GetName());
            GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
            GTIFKeySet(keys, GeogCitationGeoKey, TYPE_ASCII, 0, "WGS 84");
            GTIFKeySet(keys, GeogAngularUnitsGeoKey, TYPE_SHORT, 1, Angular_Degree);
            GTIFKeySet(keys, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, reference.GetSemiMajor());
            GTIFKeySet(keys, GeogInvFlatteningGeoKey, TYPE_DOUBLE, 1, reference.GetInvFlattening());
            GTIFKeySet(keys, PCSCitationGeoKey, TYPE_ASCII, 0, citation.c_str());
            GTIFKeySet(keys, ProjLinearUnitsGeoKey, TYPE_SHORT, 1, Linear_Meter);
            written = GTIFWriteKeys(keys) != 0;
            GTIFFree(keys);
        }
        // The flush stands first in the condition so that it runs even when the keys failed.
        // GTIFWriteKeys only sets tags in memory; it is the flush that writes them to the file.
        written = TIFFFlush(tiff) == 1 && written;
        XTIFFClose(tiff);
    }
    // Only after XTIFFClose, since libtiff's callbacks still use the file until then.
    const bool closed = VSIFCloseL(file) == 0;
    // A message kept in problem counts as a failure even when each call reported success.
    if (!tiff || !written || !closed || !problem.empty())
        throw std::runtime_error("cannot write the GeoTIFF's coordinate system" + (problem.empty() ? "" : ": " + problem));
}

}  // namespace

// argb holds width x height pixels, row after row without padding. The geotransform is in the
// projection's metres.
std::vector<unsigned char> encodeProjectedGeoTiff(const std::uint32_t* argb, int width, int height,
                                                  const std::array<double, 6>& geoTransform,
                                                  const MapProjection& map) {
    const QuietGdal quiet;
    GDALRegister_GTiff();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) throw gdalFailure("GDAL has no GTiff driver");
    const OGRSpatialReference reference = spatialReference(map);
    // /vsimem is shared by the whole process, so the counter gives each call its own file, even on
    // several threads: in process 1234 the first two end in -1234-0.tif and -1234-1.tif.
    static std::atomic<int> counter{0};
    const std::string name =
        "/vsimem/quorvel-projected-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tif";
    const std::string sidecar = name + ".aux.xml";
    // Removes both files on every way out, exceptions included. Declared before the dataset, it
    // runs after the dataset is closed; removing a file that is already gone does no harm.
    struct Unlink {
        const std::string& name;
        const std::string& sidecar;
        ~Unlink() {
            VSIUnlink(name.c_str());
            VSIUnlink(sidecar.c_str());
        }
    } unlink{name, sidecar};

    const char* options[] = {"COMPRESS=DEFLATE", "PHOTOMETRIC=RGB", nullptr};
    {
        // The inner block closes the dataset at its end, which completes the file; it must not be
        // examined or taken before that.
        std::unique_ptr<GDALDataset, CloseDataset> dataset(
            driver->Create(name.c_str(), width, height, 3, GDT_Byte, const_cast<char**>(options)));
        if (!dataset) throw gdalFailure("cannot make a GeoTIFF");
        std::array<double, 6> transform = geoTransform;
        if (dataset->SetGeoTransform(transform.data()) != CE_None || dataset->SetSpatialRef(&reference) != CE_None)
            throw gdalFailure("cannot place the GeoTIFF");
        // 0xFFRRGGBB in the machine's order is blue, green, red, alpha in memory.
        const auto* bytes = reinterpret_cast<const unsigned char*>(argb);
        // For example 0xFF102030 lies in memory as 30 20 10 FF, so band 1, red, starts at byte 2
        // and reads 10.
        const int offsetOfBand[] = {2, 1, 0};
        for (int band = 1; band <= 3; ++band) {
            // RasterIO takes a non-const pointer for both directions; with GF_Write it only reads
            // from it.
            auto* data = const_cast<unsigned char*>(bytes + offsetOfBand[band - 1]);
            // Steps of 4 bytes between pixels and width * 4 between rows pick one channel out of
            // the picture without a copy: 100 pixels make rows 400 bytes apart.
            if (dataset->GetRasterBand(band)->RasterIO(GF_Write, 0, 0, width, height, data, width, height, GDT_Byte, 4,
                                                        static_cast<GSpacing>(width) * 4, nullptr) != CE_None)
                throw gdalFailure("cannot write the GeoTIFF's pixels");
        }
        // Clears anything recorded so far, so that an error found after the block comes from
        // closing the dataset.
        CPLErrorReset();
    }
    // GDAL 3.6 reports a failure to write the file at closing only as the last error.
    if (CPLGetLastErrorType() >= CE_Failure) throw gdalFailure("cannot write the GeoTIFF");
    // GDAL has GeoTIFF keys for some methods only (none for Equal Earth in 3.6); the
    // rest it leaves in a sidecar, which the map's file would not carry.
    VSIStatBufL stat;
    // The sidecar's presence is the sign that GDAL could not name the system in the file itself.
    if (VSIStatL(sidecar.c_str(), &stat) == 0) {
        VSIUnlink(sidecar.c_str());
        writeEsriCitationKeys(name, reference);
    }

    vsi_l_offset length = 0;
    // TRUE detaches the buffer from the virtual file and makes it the caller's, hence the CPLFree
    // once it is copied.
    GByte* encoded = VSIGetMemFileBuffer(name.c_str(), &length, TRUE);
    if (!encoded) throw gdalFailure("the GeoTIFF was not made");
    std::vector<unsigned char> out(encoded, encoded + length);
    CPLFree(encoded);
    return out;
}

std::string projectedWkt(const MapProjection& map) {
    const QuietGdal quiet;
    return esriWkt(spatialReference(map));
}

}  // namespace quorvel
