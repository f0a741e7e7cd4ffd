#pragma once

#include <QImage>

#include <filesystem>

namespace quorvel {

// Writes picture pixel for pixel as a BMP file, replacing an existing one whole or not
// at all. A failure is an Error: 75 for a path that cannot be written, the system's
// own number and text for a full disk or a file-size limit.
void writeBmpFile(const QImage& picture, const std::filesystem::path& path);

}  // namespace quorvel
