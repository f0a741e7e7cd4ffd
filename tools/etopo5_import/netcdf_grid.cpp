/*
 * Finds the variable of an open netCDF file that holds a global 5-minute grid, and reads it as
 * whole 16-bit heights. findElevationGrid() comes first: it picks the variable, tells latitude
 * from longitude by their coordinate variables and boils each axis down to a start index and a
 * direction in a GridPlacement. readElevationGrid() takes that placement with the same ncid, reads
 * the values at once, checks them and copies them into the target's order. Nothing is resampled,
 * so a grid with other steps is refused. Refusals are thrown as GridError, which does not name the
 * file.
 */
#include "netcdf_grid.h"

#include "folder_listing.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace quorvel {
namespace {

// Real files store the 5-minute spacing rounded (0.0833341 degrees), which drifts by a
// twentieth of a cell across the globe; a tenth of a cell still tells the step apart.
constexpr double StepTolerance = 0.1;
// The pole's latitude in whole cells, 90 * 12 = 1080; the checks of the axes count in this unit.
constexpr int NorthPoleCell = 90 * CellsPerDegree;

enum class Axis { None, Latitude, Longitude };

// The ids of both axes by their role, whatever their order in the file; latitudeFirst keeps that
// order for finding a value in storage.
struct Axes {
    int latitudeDim = -1, longitudeDim = -1;
    int latitudeVar = -1, longitudeVar = -1;
    bool latitudeFirst = true;
};

// An axis in whole cells: coordinate i lies at first + step * i.
struct Steps {
    long first = 0;  // the first coordinate, in whole cells
    long step = 1;   // +1 when the coordinates rise, -1 when they fall
};

// Turns a netCDF status into a GridError with the library's reason behind what was being done.
void check(int status, const std::string& what) {
    if (status != NC_NOERR) throw GridError(what + ": " + nc_strerror(status));
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// Ten significant digits without trailing zeros: 90 stays "90", and a rounded coordinate still
// shows where it is off.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Leaves out text and user-defined types, whose values nc_get_var_double() cannot convert.
bool isNumeric(nc_type type) {
    switch (type) {
    case NC_BYTE: case NC_UBYTE: case NC_SHORT: case NC_USHORT: case NC_INT: case NC_UINT:
    case NC_INT64: case NC_UINT64: case NC_FLOAT: case NC_DOUBLE:
        return true;
    default:
        return false;
    }
}

std::string variableName(int ncid, int varid) {
    // NC_MAX_NAME does not count the closing zero, hence the one more.
    char name[NC_MAX_NAME + 1] = {};
    check(nc_inq_varname(ncid, varid, name), "cannot read a variable's name");
    return name;
}

std::string dimensionName(int ncid, int dimid) {
    char name[NC_MAX_NAME + 1] = {};
    check(nc_inq_dimname(ncid, dimid, name), "cannot read a dimension's name");
    return name;
}

std::size_t dimensionLength(int ncid, int dimid) {
    std::size_t length = 0;
    check(nc_inq_dimlen(ncid, dimid, &length), "cannot read the length of dimension " +
                                                   quoted(dimensionName(ncid, dimid)));
    return length;
}

nc_type variableType(int ncid, int varid) {
    nc_type type = NC_NAT;
    check(nc_inq_vartype(ncid, varid, &type), "cannot read the type of variable " +
                                                  quoted(variableName(ncid, varid)));
    return type;
}

// Reads both kinds of text, the character array and the single netCDF-4 string. An attribute that
// is absent, of another type or unreadable gives nothing, so that axisOf() goes on to its next
// clue instead of failing.
std::optional<std::string> textAttribute(int ncid, int varid, const char* name) {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR) return std::nullopt;
    if (type == NC_CHAR) {
        std::string text(length, '\0');
        if (length > 0 && nc_get_att_text(ncid, varid, name, text.data()) != NC_NOERR)
            return std::nullopt;
        // Some writers store the closing zero as part of the text; left in, it would make
        // "degrees_north" differ from the name it is compared with.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        return text;
    }
    if (type == NC_STRING && length == 1) {
        char* value = nullptr;
        if (nc_get_att_string(ncid, varid, name, &value) != NC_NOERR) return std::nullopt;
        std::string text = value ? value : "";
        // The library allocated the string, so it is given back to the library once copied.
        nc_free_string(1, &value);
        return text;
    }
    return std::nullopt;
}

// Empty when the attribute is absent or not a number, which callers take as not given. Unlike
// textAttribute(), it throws when a numeric attribute cannot be read: a lost scale or fill value
// would change heights.
std::vector<double> numberAttribute(int ncid, int varid, const char* name) {
    nc_type type = NC_NAT;
    std::size_t length = 0;
    if (nc_inq_att(ncid, varid, name, &type, &length) != NC_NOERR || !isNumeric(type)) return {};
    std::vector<double> values(length);
    if (length > 0)
        check(nc_get_att_double(ncid, varid, name, values.data()),
              std::string("cannot read attribute ") + name + " of variable " +
                  quoted(variableName(ncid, varid)));
    return values;
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> choices) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const char* choice) { return text == choice; });
}

// By the conventions netCDF files follow: units first, then the standard name, the axis
// and the variable's own name.
Axis axisOf(int ncid, int coordinateVar) {
    // The first clue that matches decides: a variable named "lat" with units of degrees_east is a
    // longitude. Plain "degrees" is in neither list and leaves the choice to the later clues.
    // Units and the variable's name are compared in lower case, the standard name and axis as they
    // are written.
    auto units = toLowerAscii(textAttribute(ncid, coordinateVar, "units").value_or(""));
    if (isOneOf(units, {"degrees_north", "degree_north", "degrees_n", "degree_n", "degreesn",
                        "degreen"}))
        return Axis::Latitude;
    if (isOneOf(units, {"degrees_east", "degree_east", "degrees_e", "degree_e", "degreese",
                        "degreee"}))
        return Axis::Longitude;
    auto standardName = textAttribute(ncid, coordinateVar, "standard_name").value_or("");
    if (standardName == "latitude") return Axis::Latitude;
    if (standardName == "longitude") return Axis::Longitude;
    auto axis = textAttribute(ncid, coordinateVar, "axis").value_or("");
    if (axis == "Y") return Axis::Latitude;
    if (axis == "X") return Axis::Longitude;
    auto name = toLowerAscii(variableName(ncid, coordinateVar));
    if (isOneOf(name, {"lat", "latitude"})) return Axis::Latitude;
    if (isOneOf(name, {"lon", "longitude"})) return Axis::Longitude;
    return Axis::None;
}

// The variable named after a dimension that holds one number for each of its steps.
std::optional<int> coordinateVariable(int ncid, int dimid) {
    int varid = -1, ndims = 0, onlyDim = -1;
    if (nc_inq_varid(ncid, dimensionName(ncid, dimid).c_str(), &varid) != NC_NOERR)
        return std::nullopt;
    check(nc_inq_varndims(ncid, varid, &ndims), "cannot read a variable's dimensions");
    // Must come before the ids are asked for: nc_inq_vardimid() writes one for each dimension, and
    // onlyDim has room for one.
    if (ndims != 1) return std::nullopt;
    check(nc_inq_vardimid(ncid, varid, &onlyDim), "cannot read a variable's dimensions");
    if (onlyDim != dimid || !isNumeric(variableType(ncid, varid))) return std::nullopt;
    return varid;
}

// Throws for anything that is not a numeric 2-D variable on one latitude and one longitude;
// chooseVariable() uses that as its test.
Axes axesOf(int ncid, int varid) {
    const std::string name = quoted(variableName(ncid, varid));
    int ndims = 0;
    check(nc_inq_varndims(ncid, varid, &ndims), "cannot read the dimensions of variable " + name);
    // Also keeps nc_inq_vardimid() below from writing past the two elements of dims.
    if (ndims != 2)
        throw GridError("variable " + name + " has " + std::to_string(ndims) + " dimension" +
                        (ndims == 1 ? "" : "s") + ", not the 2 of a latitude and longitude grid");
    if (!isNumeric(variableType(ncid, varid)))
        throw GridError("variable " + name + " does not hold numbers");
    int dims[2] = {-1, -1};
    check(nc_inq_vardimid(ncid, varid, dims), "cannot read the dimensions of variable " + name);
    int coordinates[2] = {-1, -1};
    Axis axes[2] = {Axis::None, Axis::None};
    for (int k = 0; k < 2; ++k) {
        auto coordinate = coordinateVariable(ncid, dims[k]);
        if (!coordinate)
            throw GridError("dimension " + quoted(dimensionName(ncid, dims[k])) + " of variable " +
                            name + " has no coordinate variable");
        coordinates[k] = *coordinate;
        axes[k] = axisOf(ncid, *coordinate);
    }
    Axes found;
    // Needs one axis of each kind; two latitudes, or an axis that axisOf() does not know, end in
    // the refusal.
    if (axes[0] == Axis::Latitude && axes[1] == Axis::Longitude) {
        found = {dims[0], dims[1], coordinates[0], coordinates[1], true};
    } else if (axes[0] == Axis::Longitude && axes[1] == Axis::Latitude) {
        found = {dims[1], dims[0], coordinates[1], coordinates[0], false};
    } else {
        throw GridError("variable " + name + " does not lie on latitude and longitude (its " +
                        "dimensions are " + quoted(dimensionName(ncid, dims[0])) + " and " +
                        quoted(dimensionName(ncid, dims[1])) + ")");
    }
    return found;
}

// Takes a variable only when it is the sole candidate; with several it lists their names rather
// than guess.
int chooseVariable(int ncid) {
    int nvars = 0;
    check(nc_inq_nvars(ncid, &nvars), "cannot list the variables");
    std::vector<int> candidates;
    for (int varid = 0; varid < nvars; ++varid) {
        int ndims = 0;
        check(nc_inq_varndims(ncid, varid, &ndims), "cannot read a variable's dimensions");
        if (ndims != 2) continue;
        try {
            axesOf(ncid, varid);
            candidates.push_back(varid);
        } catch (const GridError&) {
            // Not a grid of heights; bounds and other helpers look like this.
        }
    }
    if (candidates.empty())
        throw GridError("there is no 2-D variable on latitude and longitude coordinates");
    if (candidates.size() > 1) {
        std::string names;
        for (int varid : candidates) names += (names.empty() ? "" : ", ") + variableName(ncid, varid);
        throw GridError("there are several 2-D variables on latitude and longitude (" + names +
                        "); choose one with --variable");
    }
    return candidates.front();
}

// length must be that of the variable's only dimension, since the whole variable is written into
// the buffer; coordinateVariable() has made sure that there is just one.
std::vector<double> coordinates(int ncid, int varid, std::size_t length) {
    std::vector<double> values(length);
    check(nc_get_var_double(ncid, varid, values.data()),
          "cannot read coordinate variable " + quoted(variableName(ncid, varid)));
    return values;
}

// Checks that values run in whole 5-minute steps, either way, from a whole step.
Steps stepsOf(const std::vector<double>& values, const std::string& what) {
    // Needs at least two values, which callers ensure by checking the length first.
    const double first = values.front() * CellsPerDegree;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too. The limit also keeps lround() within a long.
    if (!(std::fabs(first) <= 1e6))
        throw GridError("the first " + what + " " + number(values.front()) + " is not a coordinate");
    Steps steps;
    steps.first = std::lround(first);
    if (!(std::fabs(first - static_cast<double>(steps.first)) <= StepTolerance))
        throw GridError("the first " + what + " " + number(values.front()) +
                        " is not on a whole 5-minute step");
    // Two equal values count as falling, and the loop then refuses the second, which is a whole
    // cell off.
    steps.step = values[1] > values[0] ? 1 : -1;
    // Each value is compared with its place counted from the first, not with its neighbour, so
    // that small errors cannot add up unseen. Steps of 0.0833341 degrees from 0 put number 4320 at
    // 4319.04 cells instead of 4319, which is within the tolerance.
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double expected = static_cast<double>(steps.first + steps.step * static_cast<long>(i));
        if (!(std::fabs(values[i] * CellsPerDegree - expected) <= StepTolerance))
            throw GridError(what + " " + number(values[i]) + " (number " + std::to_string(i + 1) +
                            ") breaks the 5-minute steps from " + number(values.front()));
    }
    return steps;
}

void placeLongitudes(GridPlacement& placement, int ncid, const Axes& axes) {
    const std::size_t length = dimensionLength(ncid, axes.longitudeDim);
    // The exact count, with the even steps checked below, means that the columns go round the
    // globe once, without gap or repeat.
    if (length != GridColumns)
        throw GridError("it has " + std::to_string(length) + " longitudes, not the " +
                        std::to_string(GridColumns) + " of a 5-minute global grid");
    placement.longitudes = coordinates(ncid, axes.longitudeVar, length);
    const Steps steps = stepsOf(placement.longitudes, "longitude");
    placement.columnStep = steps.step;
    // Column c lies c cells east of 0, and index i at first + step * i, so i is step * c - step *
    // first, round the globe. Longitudes rising from -180 have first = -2160 and an offset of
    // 2160, the index of 0 degrees. The remainder can be negative in C++, so a turn is added and
    // the remainder taken again.
    placement.columnOffset = ((-steps.step * steps.first) % GridColumns + GridColumns) % GridColumns;
}

void placeLatitudes(GridPlacement& placement, int ncid, const Axes& axes) {
    const std::size_t length = dimensionLength(ncid, axes.latitudeDim);
    if (length != ElevationRows && length != ElevationRows + 1)
        throw GridError("it has " + std::to_string(length) + " latitudes, not the 2161 of a " +
                        "5-minute global grid (or 2160 without the 90S row)");
    placement.latitudes = coordinates(ncid, axes.latitudeVar, length);
    const Steps steps = stepsOf(placement.latitudes, "latitude");
    const long last = steps.first + steps.step * static_cast<long>(length - 1);
    const long north = std::max(steps.first, last), south = std::min(steps.first, last);
    // For 2161 rows 1080 - 2160 = -1080, which is 90S; for 2160 rows -1079, one cell short of it.
    const long wantedSouth = NorthPoleCell - static_cast<long>(length - 1);
    // Compares the two ends whichever comes first, so that files running north or south both pass.
    if (north != NorthPoleCell || south != wantedSouth)
        throw GridError("its latitudes run from " + number(placement.latitudes.front()) + " to " +
                        number(placement.latitudes.back()) + "; " + std::to_string(length) +
                        " rows must reach from 90 to " +
                        number(static_cast<double>(wantedSouth) / CellsPerDegree));
    // Row r lies at 1080 - r cells, hence at index rowStart + rowStep * r. Latitudes rising from
    // 90S start at 1080 + 1080 = 2160 and go down by 1; falling from 90N they start at 0 and go
    // up.
    placement.rowStep = -steps.step;
    placement.rowStart = steps.step * (NorthPoleCell - steps.first);
}

// The value that marks a cell never written when the variable names none of its own.
double defaultFill(nc_type type) {
    // The 64-bit values are rounded to double, as the heights they are compared with are read as
    // doubles. The last case serves NC_DOUBLE; axesOf() has refused types that are not numbers.
    switch (type) {
    case NC_BYTE: return NC_FILL_BYTE;
    case NC_UBYTE: return NC_FILL_UBYTE;
    case NC_SHORT: return NC_FILL_SHORT;
    case NC_USHORT: return NC_FILL_USHORT;
    case NC_INT: return NC_FILL_INT;
    case NC_UINT: return NC_FILL_UINT;
    case NC_INT64: return static_cast<double>(NC_FILL_INT64);
    case NC_UINT64: return static_cast<double>(NC_FILL_UINT64);
    case NC_FLOAT: return NC_FILL_FLOAT;
    default: return NC_FILL_DOUBLE;
    }
}

// fill and missing are in stored units, so marksNoData() must be given a value before scale and
// offset are applied.
struct ValueRules {
    double fill = 0;
    std::vector<double> missing;
    double scale = 1;
    double offset = 0;

    bool marksNoData(double raw) const {
        // NaN does not equal itself, so a fill value of NaN needs a test of its own.
        if (raw == fill || (std::isnan(fill) && std::isnan(raw))) return true;
        return std::find(missing.begin(), missing.end(), raw) != missing.end();
    }
};

// An absent scale or offset leaves 1 and 0, which change nothing. missing_value may hold several
// numbers and all are kept; of the others the first counts.
ValueRules valueRules(int ncid, int varid) {
    ValueRules rules;
    auto fill = numberAttribute(ncid, varid, "_FillValue");
    rules.fill = fill.empty() ? defaultFill(variableType(ncid, varid)) : fill.front();
    rules.missing = numberAttribute(ncid, varid, "missing_value");
    if (auto scale = numberAttribute(ncid, varid, "scale_factor"); !scale.empty())
        rules.scale = scale.front();
    if (auto offset = numberAttribute(ncid, varid, "add_offset"); !offset.empty())
        rules.offset = offset.front();
    return rules;
}

}  // namespace

// With falling longitudes the sum can go below zero, and its remainder with it. An offset of 2160
// and a step of -1 give -840 for column 3000, which becomes index 3480.
std::size_t GridPlacement::longitudeIndex(int column) const {
    const long index = (columnOffset + columnStep * column) % GridColumns;
    return static_cast<std::size_t>(index < 0 ? index + GridColumns : index);
}

GridPlacement findElevationGrid(int ncid, const std::string& wanted) {
    GridPlacement placement;
    if (wanted.empty()) {
        placement.varId = chooseVariable(ncid);
    } else if (nc_inq_varid(ncid, wanted.c_str(), &placement.varId) != NC_NOERR) {
        throw GridError("there is no variable " + quoted(wanted));
    }
    placement.name = variableName(ncid, placement.varId);
    // Run for a chosen variable too, which has passed it before: a variable asked for by name has
    // not been checked yet, and the axes are needed either way.
    const Axes axes = axesOf(ncid, placement.varId);
    placement.latitudeFirst = axes.latitudeFirst;
    placeLongitudes(placement, ncid, axes);
    placeLatitudes(placement, ncid, axes);
    return placement;
}

// Checks all values in the file's order first and copies afterwards, so no grid is returned when a
// single cell is bad. placement must come from findElevationGrid() on the same open file.
ElevationGrid readElevationGrid(int ncid, const GridPlacement& placement) {
    const std::size_t rows = placement.latitudes.size();
    // The whole variable as doubles: 2161 rows of 4320 columns take about 75 MB.
    std::vector<double> values(rows * GridColumns);
    check(nc_get_var_double(ncid, placement.varId, values.data()),
          "cannot read variable " + quoted(placement.name));
    const ValueRules rules = valueRules(ncid, placement.varId);

    // netCDF stores the last dimension fastest, so the factor is the length of whichever axis
    // comes second.
    auto storedAt = [&](std::size_t lat, std::size_t lon) {
        return placement.latitudeFirst ? lat * GridColumns + lon : lon * rows + lat;
    };
    for (std::size_t lat = 0; lat < rows; ++lat) {
        for (std::size_t lon = 0; lon < GridColumns; ++lon) {
            double& value = values[storedAt(lat, lon)];
            // Builds the text only when a check fails, not for each of some nine million cells.
            auto where = [&] {
                return " at latitude " + number(placement.latitudes[lat]) + ", longitude " +
                       number(placement.longitudes[lon]);
            };
            // Comes before scaling, as the markers are in stored units.
            if (rules.marksNoData(value)) throw GridError("it holds a fill value" + where());
            value = value * rules.scale + rules.offset;
            // Also refuses NaN and infinity. A stored 25 with a scale of 0.5 makes 12.5 and is
            // refused, not rounded.
            if (!std::isfinite(value) || value != std::trunc(value))
                throw GridError("value " + number(value) + where() + " is not a whole number");
            if (value < std::numeric_limits<std::int16_t>::min() ||
                value > std::numeric_limits<std::int16_t>::max())
                throw GridError("value " + number(value) + where() +
                                " is outside the 16-bit range (-32768 to 32767)");
        }
    }
    ElevationGrid grid;
    // A 2161st row, at 90S, has been checked above but is not copied, as the target ends one step
    // north of it. The narrowing cast loses nothing, since each value is known to be whole and in
    // range.
    for (int row = 0; row < ElevationRows; ++row) {
        const std::size_t lat = placement.latitudeIndex(row);
        for (int column = 0; column < GridColumns; ++column)
            grid.at(row, column) = static_cast<std::int16_t>(
                values[storedAt(lat, placement.longitudeIndex(column))]);
    }
    return grid;
}

}  // namespace quorvel
