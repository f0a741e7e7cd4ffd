#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quorvel {

// A file of fixed-length records read by number, from 1. A record that the file does
// not hold in full is an error; so is a file that cannot be opened.
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    void open(const std::filesystem::path& path, std::size_t recordLength);
    void close() noexcept;
    bool isOpen() const noexcept { return fd_ >= 0; }
    std::size_t recordLength() const noexcept { return recordLength_; }
    // The open file's length in bytes.
    std::uintmax_t size() const;

    // Reads record n (from 1) whole into buffer, which must hold recordLength() bytes.
    void read(long n, void* buffer);

private:
    int fd_ = -1;
    std::size_t recordLength_ = 0;
};

}  // namespace quorvel
