#include "source_grid.h"

#include "grid_input_error.h"
#include "grid_input_file.h"
#include "grid_input_guard.h"
#include "grid_input_messages.h"
#include "height_units.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace quorvel {
namespace {

// One arc-second cells round the globe, finer than any global grid: anything finer is
// a damaged or hostile header rather than a grid, and would only exhaust memory.
constexpr long long MostColumns = 360LL * 3600;
constexpr long long MostRows = 180LL * 3600 + 1;  // a row on each pole

// Real grids store their spacing rounded (ferret's ETOPO5: 0.0833341 degrees), which
// drifts by a fraction of a cell across the globe; a quarter of a cell still tells a
// whole globe apart from a regional grid or one with a repeated meridian.
constexpr double CoverTolerance = 0.25;

std::string degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string subdatasetList(GDALDatasetH dataset) {
    std::string names;
    char** list = GDALGetMetadata(dataset, "SUBDATASETS");
    int shown = 0;
    for (int i = 0; list && list[i]; ++i) {
        const char* value = nullptr;
        if (!std::strstr(list[i], "_NAME=") || !(value = std::strchr(list[i], '='))) continue;
        if (shown++ == 4) {
            names += ", ...";
            break;
        }
        names += (names.empty() ? "" : ", ") + std::string(value + 1);
    }
    return names;
}

int chooseBand(GDALDatasetH dataset, int band, const std::string& name) {
    const int count = GDALGetRasterCount(dataset);
    if (count == 0) {
        const std::string grids = subdatasetList(dataset);
        if (!grids.empty())
            throw ImportError(name, "it holds several grids; give one of them as INPUT: " + grids);
        throw ImportError(name, "it holds no raster grid");
    }
    if (band == 0 && count > 1)
        throw ImportError(name, "it has " + std::to_string(count) +
                                    " bands (a 3-D variable or a multi-band image), not one "
                                    "2-D grid; choose one with --band");
    if (band > count)
        throw ImportError(name, "it has " + std::to_string(count) + " band" + (count == 1 ? "" : "s") +
                                    ", no band " + std::to_string(band));
    return band == 0 ? 1 : band;
}

// A grid without a coordinate system (ferret's netCDF files have none) is taken for
// longitudes and latitudes when its extent fits them.
void checkGeographic(GDALDatasetH dataset, const std::string& name, const std::string& extent,
                     double south, double north) {
    OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset);
    if (srs == nullptr) {
        if (south < -91 || north > 91)
            throw ImportError(name, "it has no coordinate system and " + extent +
                                        ", which are not longitudes and latitudes");
        return;
    }
    if (!OSRIsGeographic(srs)) {
        const char* srsName = OSRGetName(srs);
        throw ImportError(name, std::string("it is in the projected coordinate system ") +
                                    (srsName ? srsName : "without a name") +
                                    ", not in longitudes and latitudes");
    }
    char* units = nullptr;
    const double radians = OSRGetAngularUnits(srs, &units);
    if (std::abs(radians - M_PI / 180) > 1e-12)
        throw ImportError(name, std::string("its angles are in ") + (units ? units : "unknown units") +
                                    ", not degrees");
}

// A grid whose edge lies within a fraction of a cell of a pole (a rounded spacing puts
// ferret's 20-minute grid at 89.99998N) is taken to end there, so that the target's row on
// the pole falls inside it rather than just outside.
void placeRows(SourceGrid& grid, double origin, double step, double north, double south) {
    const double tolerance = CoverTolerance * std::abs(step);
    const bool snapNorth = north != 90 && std::abs(north - 90) <= tolerance;
    const bool snapSouth = south != -90 && std::abs(south + 90) <= tolerance;
    if (!snapNorth && !snapSouth) {
        grid.rowOrigin = origin;
        grid.rowStep = step;
        return;
    }
    if (snapNorth) north = 90;
    if (snapSouth) south = -90;
    grid.rowStep = std::copysign((north - south) / grid.rows, step);
    grid.rowOrigin = step < 0 ? north : south;
}


}  // namespace

GdalDataset& GdalDataset::operator=(GdalDataset&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

GdalDataset::~GdalDataset() {
    if (handle_) GDALClose(handle_);
}

SourceGrid openSourceGrid(const std::string& name, int band, Coverage coverage) {
    SourceGrid grid;
    resetGdalMessages();
    grid.dataset = GdalDataset(GDALOpenEx(name.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                          nullptr, nullptr, nullptr));
    GDALDatasetH dataset = grid.dataset.get();
    if (!dataset) {
        if (auto refusal = takeGuardRefusal()) throw ImportError(name, problemOfFileBehind(name, refusal->file, refusal->problem));
        throw ImportError(name, "GDAL cannot read it: " + gdalFailure("not a grid it knows"));
    }
    grid.band = chooseBand(dataset, band, name);

    double gt[6] = {};
    if (GDALGetGeoTransform(dataset, gt) != CE_None)
        throw ImportError(name, "it does not say where its cells lie on the globe");
    if (gt[2] != 0 || gt[4] != 0) throw ImportError(name, "its grid is rotated against the meridians");
    const int width = GDALGetRasterXSize(dataset), height = GDALGetRasterYSize(dataset);
    const auto tooFine = [&] {
        return ImportError(name, "it has " + std::to_string(width) + " x " + std::to_string(height) +
                                     " cells, finer than one arc-second (" + std::to_string(MostColumns) + " x " +
                                     std::to_string(MostRows) + " round the globe) and so than any global grid");
    };
    // Before anything is worked out from the size: sizes of every later step are bound by these.
    if (width > MostColumns + 1 || height > MostRows) throw tooFine();
    const double east = gt[0] + gt[1] * width;
    const double north = std::max(gt[3], gt[3] + gt[5] * height);
    const double south = std::min(gt[3], gt[3] + gt[5] * height);
    const std::string extent = "it covers longitudes " + degrees(std::min(gt[0], east)) + " to " +
                               degrees(std::max(gt[0], east)) + " and latitudes " + degrees(south) +
                               " to " + degrees(north);
    checkGeographic(dataset, name, extent, south, north);

    const double span = gt[1] * width, step = std::abs(gt[1]), rowStep = std::abs(gt[5]);
    int columns = 0;
    if (gt[1] > 0 && std::abs(span - 360) <= CoverTolerance * step) columns = width;
    else if (gt[1] > 0 && width > 1 && std::abs(span - 360 - step) <= CoverTolerance * step) columns = width - 1;
    if (gt[1] < 0) throw ImportError(name, "its columns run from east to west");
    if (columns > MostColumns) throw tooFine();
    grid.global = columns != 0 && north >= 90 - CoverTolerance * rowStep && south <= -90 + CoverTolerance * rowStep;
    if (!grid.global && coverage == Coverage::GlobalOnly) throw ImportError(name, extent + ", not the whole globe");
    if (!grid.global) {
        if (north > 90 + CoverTolerance * rowStep || south < -90 - CoverTolerance * rowStep)
            throw ImportError(name, extent + ", beyond the poles");
        if (step < (1 - CoverTolerance) / 3600 || rowStep < (1 - CoverTolerance) / 3600)
            throw ImportError(name, "its cells are " + degrees(step) + " x " + degrees(rowStep) +
                                        " degrees, finer than one arc-second");
    }

    GDALRasterBandH source = GDALGetRasterBand(dataset, grid.band);
    const char* unit = GDALGetRasterUnitType(source);
    const auto metres = metresPerUnit(unit);
    if (!metres)
        throw ImportError(name, std::string("its heights are in '") + unit +
                                    "', not in metres, kilometres, feet or US survey feet");
    int set = 0;
    grid.width = width;
    grid.height = height;
    std::copy(gt, gt + 6, grid.geoTransform.begin());
    grid.rows = height;
    grid.west = gt[0];
    if (grid.global) {
        grid.columns = columns;
        grid.columnStep = 360.0 / columns;  // exactly round the globe, so that it wraps seamlessly
        placeRows(grid, gt[3], gt[5], north, south);
    } else {
        grid.columns = width;
        grid.columnStep = gt[1];
        grid.rowOrigin = gt[3];
        grid.rowStep = gt[5];
    }
    grid.scale = GDALGetRasterScale(source, &set);
    if (!set) grid.scale = 1;
    grid.offset = GDALGetRasterOffset(source, &set);
    if (!set) grid.offset = 0;
    grid.scale *= *metres;
    grid.offset *= *metres;
    grid.noData = GDALGetRasterNoDataValue(source, &set);
    grid.hasNoData = set != 0;
    return grid;
}

}  // namespace quorvel
