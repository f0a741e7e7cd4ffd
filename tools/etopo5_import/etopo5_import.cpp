#include "etopo5_import.h"

#include "elevation_file.h"
#include "elevation_writer.h"
#include "folder_listing.h"
#include "netcdf_grid.h"
#include "netcdf_header_check.h"
#include "regular_file.h"

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

// Headers of real grids take a few kilobytes, so the check reads that much first and
// more only for a header that goes on; past the last size the library's own checks serve.
constexpr std::size_t FirstHeaderBytes = 64u << 10;
constexpr std::size_t HeaderBytesChecked = 16u << 20;

// Reads up to size bytes at offset; fewer only at the end of the file.
std::size_t readAt(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset,
                   const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ImportError(path, std::string("cannot read it: ") + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Opened without waiting, so that a FIFO or a device is refused instead of hanging the
// import; the netCDF library opens the file by its name afterwards.
void checkClassicHeader(const std::filesystem::path& path) {
    int fd = -1;
    try {
        fd = openRegularFileForReading(path);
    } catch (const FileError& error) {
        throw ImportError(path, std::string("cannot open it: ") + error.what());
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw ImportError(path, std::string("cannot open it: ") + std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::vector<std::uint8_t> head;
    for (std::size_t want = FirstHeaderBytes;; want *= 8) {
        const auto have = head.size();
        head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, want)));
        head.resize(have + readAt(fd, head.data() + have, head.size() - have, have, path));
        bool complete = true;
        if (auto problem = classicHeaderProblem(head.data(), head.size(), size, &complete))
            throw ImportError(path, *problem);
        if (complete || head.size() >= size || want >= HeaderBytesChecked) return;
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
