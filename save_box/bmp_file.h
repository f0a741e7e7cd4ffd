#pragma once

#include <QImage>
#include <QString>

namespace quorvel {

// Writes picture pixel for pixel as a BMP file. The file is written beside its final
// name and put in place only when complete, so an existing file is replaced whole or
// not at all. A failure is an Error: 75 for a path that cannot be written, the
// system's own number and text for a full disk.
void writeBmpFile(const QImage& picture, const QString& path);

}  // namespace quorvel
