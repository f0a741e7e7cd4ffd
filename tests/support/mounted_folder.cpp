/*
 * Lays a tmpfs over a folder until the object is destroyed; a refused mount is kept as text, not
 * thrown.
 */
#include "mounted_folder.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace quorvel::test {

MountedFolder::MountedFolder(const std::filesystem::path& folder, const char* options) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) problem_ = std::strerror(errno);
}

MountedFolder::~MountedFolder() {
    // A lazy detach works even while a file inside is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool MountedFolder::makeReadOnly(bool readOnly) {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

}  // namespace quorvel::test
