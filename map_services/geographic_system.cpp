#include "geographic_system.h"

namespace quorvel {

GeoTiffKeys geographicGeoTiffKeys() {
    // Keys in ascending order, each key id, the tag holding its value (0: the value
    // itself), the count, and the value or its place in that tag.
    return {{1, 1, 0, 7,                 // version 1.1.0, 7 keys
             1024, 0, 1, 2,              // GTModelTypeGeoKey: geographic
             1025, 0, 1, 1,              // GTRasterTypeGeoKey: a pixel is an area
             2048, 0, 1, 4326,           // GeographicTypeGeoKey: WGS 84
             2049, 34737, 7, 0,          // GeogCitationGeoKey
             2054, 0, 1, 9102,           // GeogAngularUnitsGeoKey: degrees
             2057, 34736, 1, 1,          // GeogSemiMajorAxisGeoKey
             2059, 34736, 1, 0},         // GeogInvFlatteningGeoKey
            {298.257223563, 6378137.0},
            "WGS 84|"};
}

const char* geographicEsriWkt() {
    return "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
           "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
}

const char* geographicPamXml() {
    // Latitude first, as EPSG defines the system; the mapping takes the picture's x, the
    // longitude, for its second axis.
    return "<PAMDataset>\n"
           "  <SRS dataAxisToSRSAxisMapping=\"2,1\">GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
           "298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,"
           "AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],"
           "AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]</SRS>\n"
           "</PAMDataset>\n";
}

}  // namespace quorvel
