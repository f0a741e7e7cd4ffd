#include "bmp_file.h"

#include "error.h"
#include "image_file.h"

#include <cerrno>

namespace quorvel {

namespace {

// The causes a user can act on while the path itself is fine keep the system's number
// and text; any other failure is a path that cannot be written.
Error saveError(const FileError& failure) {
    switch (failure.cause()) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EMFILE:
    case ENFILE:
        return systemError(failure.cause());
    default:
        return pathFileAccessError();
    }
}

}  // namespace

void writeBmpFile(const QImage& picture, const std::filesystem::path& path) {
    try {
        writeImageFile(picture, path, "bmp");
    } catch (const FileError& failure) {
        throw BmpFileError(saveError(failure), path.string() + ": " + failure.what());
    }
}

}  // namespace quorvel
