/*
 * Finds the file behind a dataset name, opens it and, for a classic netCDF file, checks its header
 * against the file's real size. The header is read as a prefix that grows until
 * classicHeaderProblem has seen enough. Failures carry the dataset name as the user gave it, not
 * the path found in it.
 */
#include "input_file.h"

#include "import_error.h"
#include "netcdf_header_check.h"
#include "regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvel {
namespace {

// Headers of real grids take a few kilobytes, so the check reads that much first and
// more only for a header that goes on; past the last size the library's own checks serve.
constexpr std::size_t FirstHeaderBytes = 64u << 10;
constexpr std::size_t HeaderBytesChecked = 16u << 20;

// lstat does not follow links, so a dangling symbolic link counts as existing and the later open
// reports what is wrong with it.
bool exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

// Reads up to size bytes at offset; fewer only at the end of the file.
std::size_t readAt(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset,
                   const std::string& name) {
    std::size_t done = 0;
    // pread may return fewer bytes than asked before the end of the file, so only 0 counts as the
    // end.
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ImportError(name, std::string("cannot read it: ") + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void checkClassicNetcdf(int fd, const std::string& name) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw ImportError(name, std::string("cannot open it: ") + std::strerror(errno));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::vector<std::uint8_t> head;
    // The prefix grows through 64 KiB, 512 KiB, 4 MiB and 32 MiB; the last is the first size to
    // reach HeaderBytesChecked, which is tested after the read.
    for (std::size_t want = FirstHeaderBytes;; want *= 8) {
        const auto have = head.size();
        head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, want)));
        // Reads only the bytes not yet held, then trims the buffer to what really arrived.
        head.resize(have + readAt(fd, head.data() + have, head.size() - have, have, name));
        bool complete = true;
        // Each pass walks the header again from its first byte. For other formats complete stays
        // true, so they cost one read.
        if (auto problem = classicHeaderProblem(head.data(), head.size(), size, &complete))
            throw ImportError(name, *problem);
        if (complete || head.size() >= size || want >= HeaderBytesChecked) return;
    }
}

}  // namespace

std::filesystem::path fileOfDatasetName(const std::string& name) {
    // The whole name goes first, since a file's own name may hold colons.
    if (exists(name)) return name;
    const auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return name;
    const std::string rest = name.substr(colon + 1);
    // A quoted file part is taken without looking whether it exists; if the closing quote is
    // missing, the rest of the name is used.
    if (!rest.empty() && rest.front() == '"') {
        const auto close = rest.find('"', 1);
        return close == std::string::npos ? rest.substr(1) : rest.substr(1, close - 1);
    }
    // Holds the start of each part between colons. For GTIFF_DIR:2:map.tif the rest is "2:map.tif"
    // and the starts are 0 and 2, so the loops try "2", "2:map.tif" and "map.tif".
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == ':') bounds.push_back(i + 1);
    std::string best;
    for (std::size_t a = 0; a < bounds.size(); ++a) {
        for (std::size_t b = a + 1; b <= bounds.size(); ++b) {
            const std::size_t end = b < bounds.size() ? bounds[b] - 1 : rest.size();
            const std::string part = rest.substr(bounds[a], end - bounds[a]);
            // The cheap length test spares a system call for parts that cannot win; of equally
            // long ones the first stays.
            if (part.size() > best.size() && exists(part)) best = part;
        }
    }
    return best.empty() ? std::filesystem::path(name) : std::filesystem::path(best);
}

void checkInputFile(const std::string& name) {
    int fd = -1;
    try {
        fd = openRegularFileForReading(fileOfDatasetName(name));
    } catch (const FileError& error) {
        throw ImportError(name, std::string("cannot open it: ") + error.what());
    }
    // Closes the descriptor on each way out, also when the header check throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    checkClassicNetcdf(fd, name);
}

}  // namespace quorvel
