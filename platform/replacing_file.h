#pragma once

#include "file_error.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// A file that replaces its target whole or not at all. Every write and the final flush
// to the disk are checked, and only when all of them succeeded is the new file renamed
// into place. Dropped without a commit, or after any failure, it leaves nothing behind
// and the target untouched.
//
// The new content goes into a file without a name where the file system has them
// (O_TMPFILE), so that even a process that is killed or crashes leaves nothing; once
// flushed it is named beside the target under a short temporary name, and renamed over
// the target. A file system without them gets the temporary name from the start. A
// termination signal removes a named temporary file (see termination_cleanup.h).
//
// The target is a missing name or a regular file; a link to a regular file replaces the
// file it points at and the link stays. Anything else (a folder, a device, a FIFO, a
// socket, a link to one of them or to nothing) is refused before anything is written,
// and so is a folder where no file can be made. Every failure throws FileError.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::filesystem::path& target);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // What the constructor refuses, refused without writing anything: the tools check
    // their output this way before the work that would be lost.
    static void check(const std::filesystem::path& target);

    void write(const void* data, std::size_t size);
    // Everything written is on the disk, under a temporary name beside the target; the
    // target is as it was.
    void finish();
    // Renames the finished file over the target.
    void putInPlace();
    void commit() {
        finish();
        putInPlace();
    }

    // The name as given, and the regular file it replaces, links followed.
    const std::filesystem::path& name() const noexcept { return name_; }
    const std::filesystem::path& target() const noexcept { return target_; }

    // How much written data makes the file start it on its way to the disk, so that the
    // flush at commit waits only for the last stretch.
    static constexpr std::size_t Stretch = std::size_t{1} << 20;

private:
    friend class ReplacingFileSet;

    void writeOut(const void* data, std::size_t size);
    void flushBuffer();
    void startWriteBack();
    void nameTemporary();
    void renameIntoPlace();
    [[noreturn]] void fail(const std::string& what, int errnoValue);
    void discard() noexcept;

    std::filesystem::path name_;
    std::filesystem::path target_;     // the regular file that is replaced, links followed
    std::filesystem::path temporary_;  // empty while the new file has no name
    int fd_ = -1;
    bool finished_ = false;
    std::vector<char> buffer_;
    std::size_t written_ = 0;     // bytes handed to the system so far
    std::size_t handedOver_ = 0;  // start of what has not been sent to the disk yet
};

// Replaces target with the bytes given, whole or not at all.
void replaceFileWith(const std::filesystem::path& target, const void* data, std::size_t size);

// Files that belong together, such as a picture and its world files, replaced together:
// every target is checked before anything is written, every new file is written and
// flushed under a temporary name before any is renamed, and then all are renamed in
// order while termination signals wait. A failure before the renames leaves every target
// as it was; a rename that fails after others says which targets were replaced. Two sets
// over the same folder take turns for their renames, so that concurrent runs cannot pair
// one run's picture with another's world file. Failures throw FileError naming the file.
class ReplacingFileSet {
public:
    explicit ReplacingFileSet(const std::vector<std::filesystem::path>& targets);

    ReplacingFile& operator[](std::size_t i) { return *files_.at(i); }
    std::size_t size() const noexcept { return files_.size(); }
    void commit();

private:
    std::vector<std::unique_ptr<ReplacingFile>> files_;
};

}  // namespace quorvel
