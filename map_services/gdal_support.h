#pragma once

// What the GDAL module's parts share: GDAL's failures as exceptions, its messages kept
// from the terminal, and files made in GDAL's memory.

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_vsi.h>

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

inline std::runtime_error gdalFailure(const std::string& what) {
    const char* message = CPLGetLastErrorMsg();
    return std::runtime_error(what + (message && *message ? ": " + std::string(message) : ""));
}

// GDAL's messages are kept for the exception, not printed, while this lives.
struct QuietGdal {
    QuietGdal() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// A GeoTIFF in GDAL's memory (/vsimem), a name of its own for each one made; it and a
// sidecar GDAL left beside it go with this.
class GdalMemoryFile {
public:
    GdalMemoryFile() {
        static std::atomic<int> counter{0};
        name_ = "/vsimem/quorvel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tif";
    }
    ~GdalMemoryFile() {
        VSIUnlink(name_.c_str());
        VSIUnlink(sidecar().c_str());
    }
    GdalMemoryFile(const GdalMemoryFile&) = delete;
    GdalMemoryFile& operator=(const GdalMemoryFile&) = delete;
    const std::string& name() const noexcept { return name_; }
    std::string sidecar() const { return name_ + ".aux.xml"; }
    // The file's bytes, taken out of GDAL's memory.
    std::vector<unsigned char> take() const {
        vsi_l_offset length = 0;
        GByte* encoded = VSIGetMemFileBuffer(name_.c_str(), &length, TRUE);
        if (!encoded) throw gdalFailure("the GeoTIFF was not made");
        std::vector<unsigned char> out(encoded, encoded + length);
        CPLFree(encoded);
        return out;
    }

private:
    std::string name_;
};

}  // namespace quorvel
