#include "replacing_file.h"

#include "regular_file.h"
#include "termination_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Large enough that encoders' small pieces reach the system in few calls.
constexpr std::size_t BufferSize = std::size_t{256} << 10;

std::string reason(int errnoValue) { return std::strerror(errnoValue); }

// Past a file-size limit the system sends a signal that ends the process, leaving the
// temporary file behind; ignored, the write fails with EFBIG and is reported like any
// other failure. A handler the program set itself is left alone.
void reportFileSizeLimitAsError() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

// A file made fresh gets what the user's umask allows.
mode_t freshFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The regular file that writing to target must replace: target itself, or the file its
// links lead to; and the mode the new file gets, the replaced file's own. A missing name
// is a new file.
struct FileToReplace {
    std::filesystem::path path;
    mode_t mode;
};

FileToReplace fileToReplace(const std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return {target, freshFileMode()};
        throw FileError(errno, "cannot look at it: " + reason(errno));
    }
    if (!S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode)) refuseFileKind(info.st_mode);
        return {target, static_cast<mode_t>(info.st_mode & 07777)};
    }
    char* real = ::realpath(target.c_str(), nullptr);
    if (!real) {
        const int cause = errno;
        if (cause == ENOENT) throw FileError(cause, "it is a link to nothing");
        throw FileError(cause, "cannot follow the link: " + reason(cause));
    }
    std::filesystem::path resolved(real);
    std::free(real);
    if (::stat(resolved.c_str(), &info) != 0)
        throw FileError(errno, "cannot follow the link: " + reason(errno));
    if (!S_ISREG(info.st_mode)) refuseFileKind(info.st_mode, true);
    return {resolved, static_cast<mode_t>(info.st_mode & 07777)};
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

constexpr const char* TemporaryPrefix = ".quorvel-";
constexpr int NameAttempts = 100;

// A file without a name needs /proc to be given one (linkat through /proc/self/fd
// needs no privilege, unlike AT_EMPTY_PATH).
bool unnamedFilesCanBeNamed() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// A new file without a name in folder, or -1 with errno; ENOTSUP where the file system
// (or the kernel: EISDIR, EINVAL) has no such files.
int openUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    if (!unnamedFilesCanBeNamed()) {
        errno = ENOTSUP;
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) errno = ENOTSUP;
    return fd;
#else
    (void)folder;
    errno = ENOTSUP;
    return -1;
#endif
}

// A short name of its own, so that it fits wherever the target's name fits.
std::filesystem::path temporaryName(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = TemporaryPrefix;
    const std::lock_guard lock(mutex);
    for (int i = 0; i < 6; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return folder / name;
}

// The renames of sets over one folder take turns. An advisory lock on the folder itself
// leaves nothing behind; where the file system has no such locks, the sets go unordered.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

ReplacingFile::ReplacingFile(const std::filesystem::path& target) : name_(target) {
    const FileToReplace replaced = fileToReplace(target);
    target_ = replaced.path;
    reportFileSizeLimitAsError();
    const auto folder = folderOf(target_);
    fd_ = openUnnamed(folder);
    int cause = errno;
    if (fd_ < 0 && cause == ENOTSUP) {
        const TerminationHeld held;
        std::string name = (folder / TemporaryPrefix).native() + "XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        cause = errno;
        if (fd_ >= 0) {
            temporary_ = name;
            registerTemporary(temporary_);
        }
    }
    if (fd_ < 0) fail("cannot create a temporary file beside it", cause);
    if (::fchmod(fd_, replaced.mode) != 0) fail("cannot set the mode of the temporary file", errno);
    buffer_.reserve(BufferSize);
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::check(const std::filesystem::path& target) { ReplacingFile probe(target); }

void ReplacingFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || finished_) throw FileError(EBADF, "cannot write: the file is closed");
    if (buffer_.size() + size > BufferSize) flushBuffer();
    if (size >= BufferSize) {
        writeOut(data, size);
        return;
    }
    const auto* bytes = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

void ReplacingFile::flushBuffer() {
    if (buffer_.empty()) return;
    writeOut(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void ReplacingFile::writeOut(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        written_ += static_cast<std::size_t>(written);
    }
    startWriteBack();
}

void ReplacingFile::startWriteBack() {
    if (written_ - handedOver_ < Stretch) return;
#ifdef SYNC_FILE_RANGE_WRITE
    // Only starts the writing and never waits for it; a failure here is met again, and
    // reported, by the flush at commit.
    ::sync_file_range(fd_, static_cast<off_t>(handedOver_), static_cast<off_t>(written_ - handedOver_),
                      SYNC_FILE_RANGE_WRITE);
#endif
    handedOver_ = written_;
}

void ReplacingFile::finish() {
    if (fd_ < 0 || finished_) throw FileError(EBADF, "cannot write: the file is closed");
    flushBuffer();
    if (::fdatasync(fd_) != 0) fail("cannot write", errno);
    if (temporary_.empty()) nameTemporary();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot write", errno);
    finished_ = true;
}

void ReplacingFile::nameTemporary() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    const auto folder = folderOf(target_);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const TerminationHeld held;
        const auto name = temporaryName(folder);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            registerTemporary(temporary_);
            return;
        }
        if (errno != EEXIST) fail("cannot name the temporary file beside it", errno);
    }
    fail("cannot name the temporary file beside it", EEXIST);
}

void ReplacingFile::renameIntoPlace() {
    if (!finished_ || temporary_.empty()) throw FileError(EBADF, "cannot put the new file in place: it is not finished");
    const TerminationHeld held;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot put the new file in place", errno);
    unregisterTemporary(temporary_);
    temporary_.clear();
}

void ReplacingFile::putInPlace() {
    renameIntoPlace();
    syncFolder(folderOf(target_));
}

void ReplacingFile::fail(const std::string& what, int errnoValue) {
    discard();
    throw FileError(errnoValue, what + ": " + reason(errnoValue));
}

void ReplacingFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        const TerminationHeld held;
        ::unlink(temporary_.c_str());
        unregisterTemporary(temporary_);
    }
    temporary_.clear();
    buffer_.clear();
}

void replaceFileWith(const std::filesystem::path& target, const void* data, std::size_t size) {
    ReplacingFile file(target);
    file.write(data, size);
    file.commit();
}

namespace {

[[noreturn]] void rethrowFor(const FileError& failure, const std::filesystem::path& file) {
    throw FileError(failure.cause(), failure.what(), file);
}

}  // namespace

ReplacingFileSet::ReplacingFileSet(const std::vector<std::filesystem::path>& targets) {
    for (const auto& target : targets) {
        try {
            files_.push_back(std::make_unique<ReplacingFile>(target));
        } catch (const FileError& failure) {
            rethrowFor(failure, target);
        }
    }
}

void ReplacingFileSet::commit() {
    for (auto& file : files_) {
        try {
            file->finish();
        } catch (const FileError& failure) {
            rethrowFor(failure, file->name());
        }
    }
    std::set<std::filesystem::path> folders;
    for (const auto& file : files_) folders.insert(folderOf(file->target()));
    {
        // In the set's order, so that two sets over the same folders never wait for each other.
        std::vector<std::unique_ptr<FolderLock>> locks;
        for (const auto& folder : folders) locks.push_back(std::make_unique<FolderLock>(folder));
        const TerminationHeld held;
        for (std::size_t i = 0; i < files_.size(); ++i) {
            try {
                files_[i]->renameIntoPlace();
            } catch (const FileError& failure) {
                std::string message = failure.what();
                if (i > 0) {
                    message += "; already replaced:";
                    for (std::size_t done = 0; done < i; ++done) message += " " + files_[done]->name().string();
                    message += "; not replaced:";
                    for (std::size_t left = i; left < files_.size(); ++left)
                        message += " " + files_[left]->name().string();
                }
                throw FileError(failure.cause(), message, files_[i]->name());
            }
        }
    }
    for (const auto& folder : folders) syncFolder(folder);
}

}  // namespace quorvel
