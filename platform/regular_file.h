#pragma once

#include "file_error.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace quorvel {

// What a file that is not a regular one is, for the user: "a folder", "a FIFO", ...
std::string fileKind(mode_t mode);

// Refuses a file of this kind with FileError: "it is a FIFO, not a regular file". The
// cause is EISDIR for a folder and EPERM for anything else.
[[noreturn]] void refuseFileKind(mode_t mode, bool throughLink = false);

// Opens path for reading. Opening does not wait for a writer on a FIFO or a device, and
// anything but a regular file is refused at once, so a reader never hangs on one.
// Returns a blocking descriptor, closed on exec; failures throw FileError.
int openRegularFileForReading(const std::filesystem::path& path);

// Whether a and b, links followed, are one file: the same device and inode, so also two
// hard links to it. False when either cannot be looked at, such as a name not yet made.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

}  // namespace quorvel
