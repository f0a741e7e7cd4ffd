#pragma once

#include "file_error.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// A file that replaces its target whole or not at all. It is written beside the target
// under a short temporary name, every write and the final flush to the disk are
// checked, and only when all of them succeeded does commit() rename it into place.
// Dropped without a commit, or after any failure, it leaves nothing behind and the
// target untouched.
//
// The target is a missing name or a regular file; a link to a regular file replaces the
// file it points at and the link stays. Anything else (a folder, a device, a FIFO, a
// socket, a link to one of them or to nothing) is refused before anything is written.
// Every failure throws FileError.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::filesystem::path& target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    void write(const void* data, std::size_t size);
    void commit();

    const std::filesystem::path& target() const noexcept { return target_; }
    const std::filesystem::path& temporaryPath() const noexcept { return temporary_; }

    // How much written data makes the file start it on its way to the disk, so that the
    // flush at commit waits only for the last stretch.
    static constexpr std::size_t Stretch = std::size_t{1} << 20;

private:
    void writeOut(const void* data, std::size_t size);
    void flushBuffer();
    void startWriteBack();
    [[noreturn]] void fail(const std::string& what, int errnoValue);
    void discard() noexcept;

    std::filesystem::path target_;  // the regular file that is replaced, links followed
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t written_ = 0;     // bytes handed to the system so far
    std::size_t handedOver_ = 0;  // start of what has not been sent to the disk yet
};

// Replaces target with the bytes given, whole or not at all.
void replaceFileWith(const std::filesystem::path& target, const void* data, std::size_t size);

}  // namespace quorvel
