/*
 * Finds each record by turning its number into a byte offset and reading there with pread, so
 * reads can come in any order once open has set the descriptor and length.
 */
#include "record_file.h"

#include "error.h"
#include "regular_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

RecordFile::~RecordFile() { close(); }

void RecordFile::open(const std::filesystem::path& path, std::size_t recordLength) {
    // Closing first means a failed open leaves no file open, though recordLength_ keeps its
    // earlier value.
    close();
    try {
        fd_ = openRegularFileForReading(path);
    } catch (const FileError& error) {
        throw systemError(error.cause());
    }
    recordLength_ = recordLength;
}

void RecordFile::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::uintmax_t RecordFile::size() const {
    if (fd_ < 0) throw badFileNameOrNumberError();
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw systemError(errno);
    return static_cast<std::uintmax_t>(status.st_size);
}

void RecordFile::read(long n, void* buffer) {
    if (fd_ < 0) throw badFileNameOrNumberError();
    if (n < 1) throw badRecordNumberError();
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // With 128-byte records, n = 3 starts at byte 256.
    auto offset = static_cast<off_t>(n - 1) * static_cast<off_t>(recordLength_);
    while (done < recordLength_) {
        ssize_t got = ::pread(fd_, out + done, recordLength_ - done,
                              offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw systemError(errno);
        }
        // The file ended before the record was full; buffer may already hold its first bytes.
        if (got == 0) throw inputPastEndOfFileError();
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace quorvel
