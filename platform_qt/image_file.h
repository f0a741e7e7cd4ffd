#pragma once

#include "file_error.h"

#include <QImage>

#include <filesystem>

namespace quorvel {

// Writes image in format ("bmp", "png") as file, which is replaced whole or not at all
// (see ReplacingFile). A failure throws FileError with the system's own reason, such as
// "cannot write: No space left on device", and leaves the file as it was.
void writeImageFile(const QImage& image, const std::filesystem::path& file, const char* format);

class ReplacingFile;

// Writes image in format into out, which the caller commits; throws FileError as above.
void writeImage(const QImage& image, ReplacingFile& out, const char* format);

}  // namespace quorvel
