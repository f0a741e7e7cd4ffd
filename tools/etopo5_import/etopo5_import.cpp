#include "etopo5_import.h"

#include "elevation_file.h"
#include "elevation_writer.h"
#include "folder_listing.h"
#include "netcdf_grid.h"

#include <netcdf.h>

namespace quorvel {
namespace {

class OpenNetcdf {
public:
    explicit OpenNetcdf(const std::filesystem::path& path) : path_(path) {
        const int status = nc_open(path.c_str(), NC_NOWRITE, &id_);
        if (status == NC_ENOTNC) throw ImportError(path, "not a netCDF file");
        if (status != NC_NOERR)
            throw ImportError(path, std::string("cannot open it: ") + nc_strerror(status));
    }
    OpenNetcdf(const OpenNetcdf&) = delete;
    OpenNetcdf& operator=(const OpenNetcdf&) = delete;
    ~OpenNetcdf() { nc_close(id_); }
    int id() const noexcept { return id_; }

private:
    std::filesystem::path path_;
    int id_ = -1;
};

}  // namespace

ElevationGrid readNetcdfElevation(const std::filesystem::path& input,
                                  const std::string& variableName) {
    OpenNetcdf file(input);
    try {
        return readElevationGrid(file.id(), findElevationGrid(file.id(), variableName));
    } catch (const GridError& problem) {
        throw ImportError(input, problem.what());
    }
}

void importElevation(const std::filesystem::path& input, const std::filesystem::path& output,
                     const std::string& variableName) {
    const auto layout = layoutForName(toLowerAscii(output.filename().string()));
    const ElevationGrid grid = readNetcdfElevation(input, variableName);
    writeElevationFile(output, grid, layout);
}

}  // namespace quorvel
