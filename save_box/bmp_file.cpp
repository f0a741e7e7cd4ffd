#include "bmp_file.h"

#include "error.h"

#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>

namespace quorvel {

namespace {

Error writeError(const QSaveFile& file) {
    // Qt keeps the cause only as a category; a full disk is the one it tells apart.
    if (file.error() == QFileDevice::ResourceError) return systemError(ENOSPC);
    return pathFileAccessError();
}

}  // namespace

void writeBmpFile(const QImage& picture, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw pathFileAccessError();
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) {
        Error error = writeError(file);
        file.cancelWriting();
        throw error;
    }
    if (!file.commit()) throw writeError(file);
}

}  // namespace quorvel
