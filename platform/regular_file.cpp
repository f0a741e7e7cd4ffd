/*
 * Opens files for reading but accepts only regular ones, and compares files by identity. The kind
 * is checked with fstat on the open descriptor, not on the path, so the file checked is the one
 * that will be read. After a successful open, each failure closes the descriptor before FileError
 * leaves.
 */
#include "regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

std::string fileKind(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

void refuseFileKind(mode_t mode, bool throughLink) {
    throw FileError(S_ISDIR(mode) ? EISDIR : EPERM,
                    std::string(throughLink ? "it is a link to " : "it is ") + fileKind(mode) +
                        ", not a regular file");
}

int openRegularFileForReading(const std::filesystem::path& path) {
    // O_NOCTTY keeps a terminal opened here by mistake from becoming the controlling terminal of
    // the process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw FileError(errno, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int cause = errno;
        ::close(fd);
        throw FileError(cause, std::strerror(cause));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        refuseFileKind(info.st_mode);
    }
    // Reads of a regular file never return short for want of data, but a descriptor left
    // non-blocking is a trap for whoever reads it next.
    const int flags = ::fcntl(fd, F_GETFL);
    // Clears just the one bit and writes the other status flags back as they were.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int cause = errno;
        ::close(fd);
        throw FileError(cause, std::strerror(cause));
    }
    return fd;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
    struct stat first {}, second {};
    // Inode numbers are unique only within one device, so both must match.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace quorvel
