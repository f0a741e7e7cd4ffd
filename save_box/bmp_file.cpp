#include "bmp_file.h"

#include "error.h"
#include "write_behind_file.h"

#include <QImageWriter>

#include <cerrno>
#include <cstring>

namespace quorvel {

namespace {

Error writeError(const QSaveFile& file) {
    // Qt keeps the cause only as a category and the system's own text; the causes a user
    // can act on, a full disk above all, are told apart by that text.
    if (file.error() == QFileDevice::ResourceError) return systemError(ENOSPC);
    const QString reason = file.errorString();
    for (int cause : {ENOSPC, EDQUOT, EFBIG, EIO})
        if (reason == QString::fromLocal8Bit(std::strerror(cause))) return systemError(cause);
    return pathFileAccessError();
}

}  // namespace

void writeBmpFile(const QImage& picture, const QString& path) {
    WriteBehindFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw pathFileAccessError();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) {
        // The writer's own failure says little; flushing what it left in the file's
        // buffer meets the cause itself, such as a full disk.
        file.flush();
        Error error = writeError(file);
        file.cancelWriting();
        throw error;
    }
    if (!file.commit()) throw writeError(file);
}

}  // namespace quorvel
