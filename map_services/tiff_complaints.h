#pragma once

// What libtiff says while a file is open, for the exception its caller throws: libtiff
// reports through handlers, not return values.

#include <memory>
#include <string>

#include <tiffio.h>

namespace quorvel {

class TiffComplaints {
public:
    // Open options that keep libtiff's first error, with the part that raised it, and
    // pass over its warnings.
    TiffComplaints();
    TiffComplaints(const TiffComplaints&) = delete;
    TiffComplaints& operator=(const TiffComplaints&) = delete;

    TIFFOpenOptions* options() const noexcept { return options_.get(); }
    // Empty while libtiff has raised no error.
    const std::string& firstError() const noexcept { return first_; }

private:
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options_;
    std::string first_;
};

}  // namespace quorvel
