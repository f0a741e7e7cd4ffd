#pragma once

#include <cstddef>
#include <filesystem>

namespace quorvel {

// A file that replaces its target whole or not at all: it is written beside the target
// under a unique temporary name and renamed into place by commit(). Dropped without a
// commit, or after a failed one, it leaves nothing behind and the target untouched.
// Failures throw ImportError naming the target.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    void write(const void* data, std::size_t size);
    void commit();

    const std::filesystem::path& temporaryPath() const noexcept { return temporary_; }

private:
    [[noreturn]] void fail(const std::string& what, int errnoValue);
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

}  // namespace quorvel
