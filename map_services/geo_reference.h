#pragma once

#include "geotiff_writer.h"
#include "map_projection.h"

#include <array>
#include <string>
#include <vector>

namespace quorvel {

// Where the picture lies: GDAL's geotransform (as GeoTiffPlace's) and the coordinate
// reference system in any form GDAL takes from a user: WKT, a PROJ string or
// "EPSG:4326". Its axes are taken in the traditional GIS order, x (longitude, easting)
// first, as the geotransform's are.
struct GeoReference {
    std::array<double, 6> geoTransform{};
    std::string crs = "EPSG:4326";
};

// The GDAL side of a map's place on the Earth. Failures throw std::runtime_error with
// GDAL's own message.

// The plate carree maps' system, WGS 84's latitude and longitude (EPSG:4326), longitude
// first as a geotransform's x is.
// Needs no GDAL: the writer takes the system by its code.
inline GeoReference geographicReference(const std::array<double, 6>& geoTransform) { return {geoTransform, "EPSG:4326"}; }
// A map's projected system ("WGS 84 / Robinson" and so on), in metres, as WKT2.
GeoReference projectedReference(const MapProjection& map, const std::array<double, 6>& geoTransform);

// The system as ESRI well-known text, the form .prj files beside world files hold.
std::string esriWkt(const GeoReference& reference);

// The system as GDAL's sidecar of a PNG or BMP holds it (FILE.png.aux.xml): GDAL, and so
// QGIS, reads no .prj beside such a picture, only this. The PAMDataset GDAL would write,
// with the system alone: the world file beside it places the picture.
std::string pamSystemXml(const GeoReference& reference);

// The reference's system as the GeoTIFF keys GDAL writes for it; where GDAL has no keys
// for it (Mollweide, Equal Earth), those of citeSystemInKeys.
GeoTiffKeys geoTiffKeysOf(const GeoReference& reference);

// Writes the reference's system into a GeoTIFF's keys, in place, the way GDAL writes one
// that it has no keys for (Mollweide, for instance): a user-defined model whose citation
// is the system's ESRI text, which GDAL reads back. A step of its own, so that it serves
// the file of any encoder that could not name the system.
void citeSystemInKeys(std::vector<unsigned char>& geoTiff, const GeoReference& reference);

// The same into a GeoTIFF that GDAL has made in its virtual file system, by name; a
// sidecar .aux.xml that GDAL left beside it, which the map's file would not carry, goes.
// Does nothing where GDAL left none: it had keys for the system.
void citeSystemInKeysWhereGdalCouldNot(const std::string& gdalFileName, const GeoReference& reference);

}  // namespace quorvel
