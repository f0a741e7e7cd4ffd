#include "etopo5_import.h"

#include "elevation_file.h"
#include "elevation_writer.h"
#include "folder_listing.h"
#include "netcdf_grid.h"
#include "netcdf_header_check.h"

#include <netcdf.h>

#include <fstream>
#include <vector>

namespace quorvel {
namespace {

// Headers of real grids take a few kilobytes, so the check reads that much first and
// more only for a header that goes on; past the last size the library's own checks serve.
constexpr std::size_t FirstHeaderBytes = 64u << 10;
constexpr std::size_t HeaderBytesChecked = 16u << 20;

void checkClassicHeader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!in || ec) return;  // opening it below says what is wrong
    std::vector<std::uint8_t> head;
    for (std::size_t want = FirstHeaderBytes;; want *= 8) {
        const auto have = head.size();
        head.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size, want)));
        in.read(reinterpret_cast<char*>(head.data() + have), static_cast<std::streamsize>(head.size() - have));
        head.resize(have + static_cast<std::size_t>(in.gcount()));
        bool complete = true;
        if (auto problem = classicHeaderProblem(head.data(), head.size(), size, &complete))
            throw ImportError(path, *problem);
        if (complete || !in || head.size() >= size || want >= HeaderBytesChecked) return;
    }
}

class OpenNetcdf {
public:
    explicit OpenNetcdf(const std::filesystem::path& path) : path_(path) {
        checkClassicHeader(path);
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
