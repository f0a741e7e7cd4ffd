/*
 * Finds the local file that a GDAL dataset name reads, and tells why that file must be kept from
 * GDAL. A name is tried whole, then as a /vsi name, then by its pieces between colons. fileProblem
 * stays silent about a file it cannot open, while checkInputFile throws for it; both run the
 * classic netCDF header check on the descriptor they opened.
 */
#include "grid_input_file.h"

#include "grid_input_error.h"
#include "grid_input_netcdf.h"
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvel {
namespace {

// lstat does not follow links, so a symbolic link that leads nowhere still counts as existing.
bool exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

// Owns a descriptor and closes it once, which is why it cannot be copied. A negative one, from a
// failed open, is held but not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }

private:
    int fd_;
};

std::optional<std::string> netcdfProblem(int fd, std::uint64_t size) {
    // pread may return less than asked or be interrupted, so it is repeated until the request is
    // met. A count below want therefore means that the file ended; a read error is thrown, and
    // becomes the problem's text below.
    const ReadAt read = [fd](std::uint8_t* into, std::size_t want, std::uint64_t offset) {
        std::size_t done = 0;
        while (done < want) {
            const ssize_t got = ::pread(fd, into + done, want - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw FileError(errno, std::string("cannot read it: ") + std::strerror(errno));
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    };
    try {
        return classicHeaderProblem(read, size);
    } catch (const FileError& failure) {
        return std::string(failure.what());
    }
}

std::uint64_t sizeOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The archive a /vsi name reads: the longest start of what follows the handler's
// prefix that names an existing file, braces ({/a b.zip}/grid.tif) taken off; nested
// names (/vsigzip//vsizip/...) followed down.
std::filesystem::path archiveOf(const std::string& name) {
    const auto slash = name.find('/', 1);
    if (slash == std::string::npos) return {};
    std::string rest = name.substr(slash + 1);
    if (rest.rfind("/vsi", 0) == 0) return archiveOf(rest);
    if (!rest.empty() && rest.front() == '{') {
        const auto close = rest.find('}');
        return close == std::string::npos ? std::filesystem::path() : std::filesystem::path(rest.substr(1, close - 1));
    }
    std::filesystem::path found;
    // Tries ever longer starts and keeps the last that is no folder. For /vsizip//data/a.zip/g.tif
    // the rest is /data/a.zip/g.tif: /data is a folder, /data/a.zip is a file and is kept, and the
    // whole rest names nothing on disk.
    for (std::size_t at = rest.find('/', 1);; at = rest.find('/', at + 1)) {
        const std::string part = rest.substr(0, at);
        struct stat info {};
        if (::stat(part.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) found = part;
        if (at == std::string::npos) break;
    }
    return found;
}

}  // namespace

std::filesystem::path fileOfDatasetName(const std::string& name) {
    if (exists(name)) return name;
    if (name.rfind("/vsi", 0) == 0) return archiveOf(name);
    const auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return name;
    const std::string rest = name.substr(colon + 1);
    // A quoted file may contain colons itself, so it ends at the closing quote, or at the end of
    // the name if there is none.
    if (!rest.empty() && rest.front() == '"') {
        const auto close = rest.find('"', 1);
        return close == std::string::npos ? rest.substr(1) : rest.substr(1, close - 1);
    }
    // Holds where each piece starts, so that every run of neighbouring pieces can be tried, for a
    // file name may contain colons. GTIFF_DIR:2:map.tif leaves 2:map.tif with starts 0 and 2, and
    // the candidates 2, 2:map.tif and map.tif; the longest that exists wins.
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == ':') bounds.push_back(i + 1);
    std::string best;
    for (std::size_t a = 0; a < bounds.size(); ++a) {
        for (std::size_t b = a + 1; b <= bounds.size(); ++b) {
            const std::size_t end = b < bounds.size() ? bounds[b] - 1 : rest.size();
            const std::string part = rest.substr(bounds[a], end - bounds[a]);
            if (part.size() > best.size() && exists(part)) best = part;
        }
    }
    return best.empty() ? std::filesystem::path(name) : std::filesystem::path(best);
}

std::optional<std::string> fileProblem(const std::filesystem::path& file) {
    // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOCTTY keeps a terminal
    // from becoming the process's own.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::nullopt;
    // A folder never blocks a reader, and some formats are folders of files (an Esri
    // binary grid): the files read in them are looked at in turn.
    if (S_ISDIR(info.st_mode)) return std::nullopt;
    if (!S_ISREG(info.st_mode)) return "it is " + fileKind(info.st_mode) + ", not a regular file";
    return netcdfProblem(fd.get(), static_cast<std::uint64_t>(info.st_size));
}

std::string problemOfFileBehind(const std::string& input, const std::string& file, const std::string& problem) {
    if (file == input || std::filesystem::path(file) == fileOfDatasetName(input)) return problem;
    return "it reads " + file + ": " + problem;
}

void checkInputFile(const std::string& name) {
    const auto file = fileOfDatasetName(name);
    if (file.empty()) return;
    int opened = -1;
    try {
        opened = openRegularFileForReading(file);
    } catch (const FileError& error) {
        throw ImportError(name, std::string("cannot open it: ") + error.what());
    }
    // Takes the descriptor over before the header check, so that it is closed when a problem is
    // thrown.
    const Descriptor fd(opened);
    if (auto problem = netcdfProblem(fd.get(), sizeOf(fd.get()))) throw ImportError(name, *problem);
}

}  // namespace quorvel
