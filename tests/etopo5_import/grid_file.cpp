/*
 * Writes made-up netCDF grids for the tests. writeGrid first defines dimensions, variables and
 * attributes, then ends define mode and only after that stores coordinates and heights, the order
 * the classic netCDF format needs. Library calls that return a status go through check, so the
 * first one to fail ends the writing with an exception naming the step. Unless the shape brings
 * its own stored function, heights come from patternAt, which turns degrees into 5-minute cells,
 * so a test can work out the height expected anywhere.
 */
#include "grid_file.h"

#include <cmath>
#include <stdexcept>

namespace quorvel::test {
namespace {

void check(int status, const char* what) {
    if (status != NC_NOERR) throw std::runtime_error(std::string(what) + ": " + nc_strerror(status));
}

void putText(int ncid, int varid, const char* name, const std::string& text) {
    if (!text.empty()) check(nc_put_att_text(ncid, varid, name, text.size(), text.c_str()), name);
}

// Multiplies instead of adding the step again and again, so rounding errors do not pile up over
// thousands of cells.
std::vector<double> steps(double first, double step, int count) {
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = first + step * i;
    return values;
}

}  // namespace

// The 1080 rows from 90S to the equator keep the sum from going negative. Results lie from -15000
// to 14999 and fit 16 bits; cell (0, 0) gives 11880 - 15000 = -3120.
double cellPattern(int latitudeCell, int longitudeCell) {
    return ((longitudeCell * 5 + (latitudeCell + 1080) * 11) % 30000) - 15000;
}

// Rounded, not cut off: a latitude built from steps of 1/12 may fall just short of its whole cell.
int latitudeCellOf(double latitude) { return static_cast<int>(std::lround(latitude * 12)); }

// C++ keeps the sign in %, hence the second turn: -1 degree is cell -12, then 4308; 360 degrees
// comes back to 0.
int longitudeCellOf(double longitude) {
    return static_cast<int>(((std::lround(longitude * 12) % 4320) + 4320) % 4320);
}

double patternAt(double latitude, double longitude) {
    return cellPattern(latitudeCellOf(latitude), longitudeCellOf(longitude));
}

void writeGrid(const std::filesystem::path& file, const GridSpec& shape) {
    int ncid = -1, oldFill = 0;
    check(nc_create(file.c_str(), NC_CLOBBER, &ncid), "create");
    // Each variable defined here is written in full below, so filling it beforehand would be
    // wasted work.
    check(nc_set_fill(ncid, NC_NOFILL, &oldFill), "fill mode");
    int latDim = -1, lonDim = -1, latVar = -1, lonVar = -1;
    check(nc_def_dim(ncid, shape.latitudeName.c_str(), static_cast<std::size_t>(shape.rows), &latDim),
          "latitude dimension");
    check(nc_def_dim(ncid, shape.longitudeName.c_str(), static_cast<std::size_t>(shape.columns), &lonDim),
          "longitude dimension");
    if (shape.coordinateVariables) {
        check(nc_def_var(ncid, shape.latitudeName.c_str(), NC_DOUBLE, 1, &latDim, &latVar), "latitudes");
        check(nc_def_var(ncid, shape.longitudeName.c_str(), NC_DOUBLE, 1, &lonDim, &lonVar), "longitudes");
        putText(ncid, latVar, "units", shape.latitudeUnits);
        putText(ncid, lonVar, "units", shape.longitudeUnits);
    }
    // The first dimension varies slowest; the index worked out for values below must follow the
    // same choice.
    const int dims[2] = {shape.latitudeFirst ? latDim : lonDim, shape.latitudeFirst ? lonDim : latDim};
    std::vector<std::string> grids = shape.otherGrids;
    // It has to come first: the writing loop gives the heights to variable 0 and zeros to the
    // others.
    if (shape.gridVariable) grids.insert(grids.begin(), GridVariable);
    std::vector<int> gridVars;
    for (const auto& name : grids) {
        int varid = -1;
        check(nc_def_var(ncid, name.c_str(), shape.type, 2, dims, &varid), "grid variable");
        // Scale and offset stay doubles, since a 16-bit type would lose a fraction such as 0.1.
        for (const auto& [attribute, value] : shape.attributes)
            check(nc_put_att_double(ncid, varid, attribute.c_str(),
                                    attribute == "scale_factor" || attribute == "add_offset"
                                        ? NC_DOUBLE : shape.type,
                                    1, &value),
                  "attribute");
        gridVars.push_back(varid);
    }
    check(nc_enddef(ncid), "end of definitions");

    const auto latitudes = steps(shape.firstLatitude, shape.latitudeStep, shape.rows);
    const auto longitudes = steps(shape.firstLongitude, shape.longitudeStep, shape.columns);
    if (shape.coordinateVariables) {
        check(nc_put_var_double(ncid, latVar, latitudes.data()), "latitudes");
        check(nc_put_var_double(ncid, lonVar, longitudes.data()), "longitudes");
    }
    const auto stored = shape.stored ? shape.stored : patternAt;
    std::vector<double> values(latitudes.size() * longitudes.size());
    for (std::size_t lat = 0; lat < latitudes.size(); ++lat)
        for (std::size_t lon = 0; lon < longitudes.size(); ++lon)
            values[shape.latitudeFirst ? lat * longitudes.size() + lon : lon * latitudes.size() + lat] =
                stored(latitudes[lat], longitudes[lon]);
    const std::vector<double> zeros(values.size(), 0.0);
    for (std::size_t k = 0; k < gridVars.size(); ++k)
        check(nc_put_var_double(ncid, gridVars[k],
                                shape.gridVariable && k == 0 ? values.data() : zeros.data()),
              "grid values");
    check(nc_close(ncid), "close");
}

}  // namespace quorvel::test
