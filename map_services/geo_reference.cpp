/*
 * Turns a map projection into a coordinate system as WKT, and such a system into the forms picture
 * files carry: Esri's WKT, the XML of a GDAL sidecar and the GeoTIFF key tags. projectedReference
 * makes the text, and the other public functions parse it again through systemOf, so the WKT is
 * what passes between them. For the keys, GDAL writes a tiny GeoTIFF in /vsimem, which libtiff
 * then reopens through the VSI callbacks to read them. Where GDAL left a sidecar instead, the keys
 * are first rewritten to cite the system as Esri text.
 */
#include "geo_reference.h"

#include "gdal_support.h"
#include "tiff_complaints.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_vsi.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <geotiff/geotiff.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quorvel {
namespace {

// Winkel Tripel's standard parallel, acos(2 / pi): PROJ's own default, which its WKT
// would give as 0, another projection, unless it is written out.
constexpr const char* WinkelTripelParallel = "50.4597762521898";

OGRSpatialReference projectedSystem(const MapProjection& map) {
    OGRSpatialReference reference;
    // Minus zero compares equal to 0.0, so it is swapped for plain 0.0 here and its sign never
    // reaches the Hammer text.
    const std::string centre = exactDecimal(map.centre == 0.0 ? 0.0 : map.centre);
    if (map.projection == WorldProjection::Hammer) {
        // PROJ has no WKT method for Hammer; Esri's Hammer_Aitoff is the one GIS tools read.
        const std::string esri =
            "PROJCS[\"WGS_84_Hammer_Aitoff\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
            "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
            "PROJECTION[\"Hammer_Aitoff\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
            "PARAMETER[\"Central_Meridian\"," + centre + "],UNIT[\"Meter\",1.0]]";
        if (reference.importFromWkt(esri.c_str()) != OGRERR_NONE)
            throw gdalFailure("cannot make the coordinate system \"" + esri + "\"");
        return reference;
    }
    std::string definition = projDefinition(map) + " +units=m +no_defs";
    if (map.projection == WorldProjection::WinkelTripel) definition += std::string(" +lat_1=") + WinkelTripelParallel;
    // The globe keeps its sphere; the other maps are of WGS 84.
    const bool globe = infoOf(map.projection).globe;
    const std::string name = std::string(globe ? "Sphere / " : "WGS 84 / ") + infoOf(map.projection).method;
    // The order matters: the import replaces whatever the object held, then the WGS 84 base is put
    // under the projection (skipped for the globe, which would lose its sphere), and the name goes
    // on last. Each step runs only if the one before succeeded.
    if (reference.importFromProj4(definition.c_str()) != OGRERR_NONE ||
        (!globe && reference.SetWellKnownGeogCS("WGS84") != OGRERR_NONE) || reference.SetProjCS(name.c_str()) != OGRERR_NONE)
        throw gdalFailure("cannot make the coordinate system \"" + definition + "\"");
    return reference;
}

// format is one whole export option, such as "FORMAT=WKT2_2019". GDAL allocates the text; it is
// copied into the string and freed here, so callers own nothing of GDAL's.
std::string wktOf(const OGRSpatialReference& reference, const char* format) {
    const char* options[] = {format, nullptr};
    char* text = nullptr;
    // A failed export may still have allocated text, so this path frees it too; CPLFree accepts
    // null.
    if (reference.exportToWkt(&text, options) != OGRERR_NONE || !text) {
        CPLFree(text);
        throw gdalFailure("cannot write the coordinate system as text");
    }
    std::string wkt(text);
    CPLFree(text);
    return wkt;
}

OGRSpatialReference systemOf(const GeoReference& reference) {
    OGRSpatialReference system;
    if (system.SetFromUserInput(reference.crs.c_str()) != OGRERR_NONE)
        throw gdalFailure("GDAL does not know the coordinate system " + reference.crs);
    // Coordinates are taken as x then y (longitude before latitude) even where the authority's
    // definition has latitude first, to agree with the geotransform. pamSystemXml writes out the
    // axis mapping that follows from this.
    system.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return system;
}

// libtiff reading and writing a file of GDAL's virtual file system.
VSILFILE* fileOf(thandle_t handle) { return static_cast<VSILFILE*>(handle); }
// With an element size of 1 the count returned is in bytes, as libtiff expects, so a short read
// shows up as a smaller number.
tmsize_t readVsi(thandle_t h, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(VSIFReadL(data, 1, static_cast<size_t>(size), fileOf(h)));
}
tmsize_t writeVsi(thandle_t h, void* data, tmsize_t size) {
    return static_cast<tmsize_t>(VSIFWriteL(data, 1, static_cast<size_t>(size), fileOf(h)));
}
// VSIFSeekL returns only success or failure, while libtiff wants the new position, hence the
// second call. toff_t is unsigned, so the failure value is -1 converted, all bits set.
toff_t seekVsi(thandle_t h, toff_t offset, int whence) {
    if (VSIFSeekL(fileOf(h), offset, whence) != 0) return static_cast<toff_t>(-1);
    return VSIFTellL(fileOf(h));
}
// Closes nothing: the function that opened the VSI file still owns it and closes it after
// XTIFFClose. Closing here as well would close it twice.
int closeVsi(thandle_t) { return 0; }
// Measures by seeking to the end, then puts the position back, since libtiff does not expect a
// size query to move it.
toff_t sizeVsi(thandle_t h) {
    const vsi_l_offset here = VSIFTellL(fileOf(h));
    VSIFSeekL(fileOf(h), 0, SEEK_END);
    const vsi_l_offset size = VSIFTellL(fileOf(h));
    VSIFSeekL(fileOf(h), here, SEEK_SET);
    return size;
}
// Returning 0 tells libtiff that the file cannot be mapped, so it goes through readVsi instead.
int noMapping(thandle_t, void**, toff_t*) { return 0; }
void noUnmapping(thandle_t, void*, toff_t) {}

// The keys of citeSystemInKeys, written into the GeoTIFF named, in GDAL's /vsimem.
void writeEsriCitationKeys(const std::string& name, const OGRSpatialReference& reference) {
    // Made before the file is opened, so an export that throws leaves no handle open.
    const std::string citation = "ESRI PE String = " + wktOf(reference, "FORMAT=WKT1_ESRI");
    VSILFILE* file = VSIFOpenL(name.c_str(), "r+b");
    if (!file) throw gdalFailure("cannot reopen the GeoTIFF");
    const TiffComplaints complaints;
    XTIFFInitialize();  // libgeotiff's tags, known to libtiff from here on
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), "r+", file, readVsi, writeVsi, seekVsi, closeVsi, sizeVsi,
                                   noMapping, noUnmapping, complaints.options());
    bool written = false;
    if (tiff) {
        // GTIFNew loads the keys already in the file; those set below replace their namesakes and
        // the others stay. If tiff or keys is null, written stays false and the throw waits until
        // the file is closed.
        if (GTIF* keys = GTIFNew(tiff)) {
            // The model type is user-defined rather than projected: the projection itself travels
            // only as the "ESRI PE String" in PCSCitationGeoKey. Values go through a variable
            // argument list, so each must have the C++ type its TYPE_ constant implies: int for
            // TYPE_SHORT, double for TYPE_DOUBLE.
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
        // GTIFWriteKeys only sets tags on the open TIFF; the flush writes them to the file. It
        // stands first in the condition so that it runs even when setting the keys failed.
        written = TIFFFlush(tiff) == 1 && written;
        XTIFFClose(tiff);
    }
    const bool closed = VSIFCloseL(file) == 0;
    // Looked at only after both closes, so an error libtiff reports while closing counts as a
    // failure too.
    const std::string& problem = complaints.firstError();
    if (!tiff || !written || !closed || !problem.empty())
        throw std::runtime_error("cannot write the GeoTIFF's coordinate system" + (problem.empty() ? "" : ": " + problem));
}

// The three key tags of the GeoTIFF named, in GDAL's /vsimem.
GeoTiffKeys readKeys(const std::string& name) {
    VSILFILE* file = VSIFOpenL(name.c_str(), "rb");
    if (!file) throw gdalFailure("cannot reopen the GeoTIFF");
    const TiffComplaints complaints;
    XTIFFInitialize();
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), "r", file, readVsi, writeVsi, seekVsi, closeVsi, sizeVsi, noMapping,
                                   noUnmapping, complaints.options());
    GeoTiffKeys keys;
    // TIFFGetField is variadic and writes through these pointers, so their types must fit the
    // tags: the two arrays come with a 16-bit count, the ASCII tag with a pointer alone.
    std::uint16_t count = 0;
    std::uint16_t* shorts = nullptr;
    double* doubles = nullptr;
    char* ascii = nullptr;
    const bool found = tiff && TIFFGetField(tiff, TIFFTAG_GEOKEYDIRECTORY, &count, &shorts) == 1;
    // The arrays belong to libtiff and die with XTIFFClose, so they are copied out first. Only the
    // directory is required; absent doubles or ASCII leave their members empty.
    if (found) {
        keys.directory.assign(shorts, shorts + count);
        if (TIFFGetField(tiff, TIFFTAG_GEODOUBLEPARAMS, &count, &doubles) == 1) keys.doubles.assign(doubles, doubles + count);
        if (TIFFGetField(tiff, TIFFTAG_GEOASCIIPARAMS, &ascii) == 1) keys.ascii = ascii;
    }
    if (tiff) XTIFFClose(tiff);
    VSIFCloseL(file);
    if (!found)
        throw std::runtime_error("GDAL wrote no keys for the coordinate system" +
                                 (complaints.firstError().empty() ? "" : ": " + complaints.firstError()));
    return keys;
}

// Lets unique_ptr close a dataset, which is also when GDAL finishes writing it.
struct CloseDataset {
    void operator()(GDALDataset* dataset) const noexcept { GDALClose(dataset); }
};

}  // namespace

GeoTiffKeys geoTiffKeysOf(const GeoReference& reference) {
    const QuietGdal quiet;
    // Registering again is harmless, and it lets this function work without prepare() having run.
    GDALRegister_GTiff();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver) throw gdalFailure("GDAL has no GTiff driver");
    const OGRSpatialReference system = systemOf(reference);
    const GdalMemoryFile file;
    {
        // A pixel is enough: only the keys are kept.
        std::unique_ptr<GDALDataset, CloseDataset> dataset(
            driver->Create(file.name().c_str(), 1, 1, 1, GDT_Byte, nullptr));
        // The dataset closes at the end of this block, and only then are the file and any sidecar
        // complete. The sidecar check and readKeys must therefore stay outside it.
        if (!dataset) throw gdalFailure("cannot make a GeoTIFF");
        // SetGeoTransform takes a pointer to non-const doubles, so it gets a copy of the const
        // reference's six numbers.
        std::array<double, 6> transform = reference.geoTransform;
        if (dataset->SetGeoTransform(transform.data()) != CE_None || dataset->SetSpatialRef(&system) != CE_None)
            throw gdalFailure("GDAL cannot write the coordinate system " + reference.crs);
    }
    // GDAL has GeoTIFF keys for some methods only (none for Equal Earth in 3.6); the rest
    // it leaves in a sidecar, which the map's file would not carry.
    citeSystemInKeysWhereGdalCouldNot(file.name(), reference);
    return readKeys(file.name());
}

GeoReference projectedReference(const MapProjection& map, const std::array<double, 6>& geoTransform) {
    const QuietGdal quiet;
    return {geoTransform, wktOf(projectedSystem(map), "FORMAT=WKT2_2019")};
}

std::string esriWkt(const GeoReference& reference) {
    const QuietGdal quiet;
    return wktOf(systemOf(reference), "FORMAT=WKT1_ESRI");
}

std::string pamSystemXml(const GeoReference& reference) {
    const QuietGdal quiet;
    const OGRSpatialReference system = systemOf(reference);
    // GDAL's own choice for its sidecars: its default text, WKT2 where that has no form
    // for the system; and the order of the picture's axes.
    char* text = nullptr;
    // The second export overwrites the pointer, so anything the first attempt allocated is freed
    // before it.
    if (system.exportToWkt(&text) != OGRERR_NONE) {
        CPLFree(text);
        text = nullptr;
        const char* options[] = {"FORMAT=WKT2", nullptr};
        if (system.exportToWkt(&text, options) != OGRERR_NONE || !text) {
            CPLFree(text);
            throw gdalFailure("cannot write the coordinate system as text");
        }
    }
    // Joins the axis numbers with commas: a system with easting first gives "1,2", while
    // EPSG:4326, latitude first by definition, gives "2,1".
    std::string mapping;
    for (const int axis : system.GetDataAxisToSRSAxisMapping())
        mapping += (mapping.empty() ? "" : ",") + std::to_string(axis);
    std::unique_ptr<CPLXMLNode, void (*)(CPLXMLNode*)> tree(CPLCreateXMLNode(nullptr, CXT_Element, "PAMDataset"),
                                                            CPLDestroyXMLNode);
    // The new element hangs from the root, so destroying the tree frees it as well. It keeps its
    // own copy of the value, which is why text can be freed straight away.
    CPLXMLNode* srs = CPLCreateXMLElementAndValue(tree.get(), "SRS", text);
    CPLFree(text);
    CPLAddXMLAttributeAndValue(srs, "dataAxisToSRSAxisMapping", mapping.c_str());
    char* xml = CPLSerializeXMLTree(tree.get());
    if (!xml) throw gdalFailure("cannot write the coordinate system's sidecar");
    std::string out(xml);
    CPLFree(xml);
    return out;
}

// The sidecar's presence is the sign that GDAL could not put the whole system in keys; without
// one, GDAL's keys are left as they are. For "a.tif" the name looked for is "a.tif.aux.xml". The
// dataset must be closed before this is called.
void citeSystemInKeysWhereGdalCouldNot(const std::string& gdalFileName, const GeoReference& reference) {
    const std::string sidecar = gdalFileName + ".aux.xml";
    VSIStatBufL stat;
    if (VSIStatL(sidecar.c_str(), &stat) != 0) return;
    VSIUnlink(sidecar.c_str());
    const QuietGdal quiet;
    writeEsriCitationKeys(gdalFileName, systemOf(reference));
}

void citeSystemInKeys(std::vector<unsigned char>& geoTiff, const GeoReference& reference) {
    const QuietGdal quiet;
    // libtiff would take anything else, opened for update, for a new file to write.
    static constexpr unsigned char Classic[2][4] = {{'I', 'I', 42, 0}, {'M', 'M', 0, 42}};
    // BigTIFF differs from classic TIFF in its version number, 43 instead of 42, stored in the
    // byte order that the first two letters give.
    static constexpr unsigned char Big[2][4] = {{'I', 'I', 43, 0}, {'M', 'M', 0, 43}};
    // The size is tested first, so std::equal never reads past the end of a short or empty vector.
    auto starts = [&](const unsigned char(&magic)[4]) {
        return geoTiff.size() >= 8 && std::equal(magic, magic + 4, geoTiff.begin());
    };
    if (!starts(Classic[0]) && !starts(Classic[1]) && !starts(Big[0]) && !starts(Big[1]))
        throw std::runtime_error("cannot write the GeoTIFF's coordinate system: the file is no TIFF");
    const OGRSpatialReference system = systemOf(reference);
    const GdalMemoryFile file;
    // A copy of its own: libtiff grows the file as it writes the keys. The caller's
    // bytes change only once the keys are in.
    VSILFILE* copy = VSIFOpenL(file.name().c_str(), "wb");
    if (!copy) throw gdalFailure("cannot make the GeoTIFF in memory");
    const bool copied = VSIFWriteL(geoTiff.data(), 1, geoTiff.size(), copy) == geoTiff.size();
    // The close comes first in the condition, so the handle is released even after a short write.
    if (VSIFCloseL(copy) != 0 || !copied) throw gdalFailure("cannot copy the GeoTIFF in memory");
    writeEsriCitationKeys(file.name(), system);
    // Reached only when nothing above threw, so on failure the caller's vector is untouched.
    // take() removes the file from /vsimem as it hands over the bytes.
    geoTiff = file.take();
}

}  // namespace quorvel
