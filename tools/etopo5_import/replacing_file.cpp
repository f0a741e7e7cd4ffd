#include "replacing_file.h"

#include "import_error.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

// A file made fresh gets what the user's umask allows; one that replaces another keeps
// the mode of the file it replaces.
mode_t modeFor(const std::filesystem::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The rename is only durable once the folder's entry is on disk too; a folder that
// cannot be synced (some file systems refuse) does not undo a finished rename.
void syncFolder(const std::filesystem::path& folder) noexcept {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target)) {
    const auto pattern = folderOf(target_) / ("." + target_.filename().string() + ".XXXXXX");
    std::vector<char> name(pattern.native().begin(), pattern.native().end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) fail("cannot create a temporary file beside it", errno);
    temporary_ = name.data();
    if (::fchmod(fd_, modeFor(target_)) != 0) fail("cannot set the mode of the temporary file", errno);
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void ReplacingFile::commit() {
    if (::fsync(fd_) != 0) fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot write", errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        fail("cannot put the new file in place", errno);
    temporary_.clear();
    syncFolder(folderOf(target_));
}

void ReplacingFile::fail(const std::string& what, int errnoValue) {
    discard();
    throw ImportError(target_, what + ": " + std::generic_category().message(errnoValue));
}

void ReplacingFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace quorvel
