#pragma once

// WGS 84's latitude and longitude (EPSG:4326), the plate carree maps' system, in the
// forms the files beside a map hold it, as GDAL writes them (tested against GDAL): known
// without GDAL, whose start takes longer than drawing the largest map.

#include "geotiff_writer.h"

namespace quorvel {

// The keys of a GeoTIFF, which any GeoTIFF reader knows by the code.
GeoTiffKeys geographicGeoTiffKeys();

// The ESRI well-known text of a .prj file beside a world file.
const char* geographicEsriWkt();

// GDAL's sidecar of a PNG or BMP with the system (pamSystemXml, geo_reference.h).
const char* geographicPamXml();

}  // namespace quorvel
