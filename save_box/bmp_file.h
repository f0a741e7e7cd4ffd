#pragma once

#include "error.h"

#include <QImage>

#include <filesystem>
#include <string>

namespace quorvel {

// A map that could not be written: the error by the program's own numbering, and what
// the system said, naming the file ("/home/ann/Maps/x.BMP: cannot write: No space left
// on device").
class BmpFileError : public Error {
public:
    BmpFileError(const Error& numbered, std::string detail) : Error(numbered), detail_(std::move(detail)) {}
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

// Writes picture pixel for pixel as a BMP file, replacing an existing one whole or not
// at all. A failure is a BmpFileError: 75 for a path that cannot be written, the
// system's own number and text for a full disk or a file-size limit.
void writeBmpFile(const QImage& picture, const std::filesystem::path& path);

}  // namespace quorvel
