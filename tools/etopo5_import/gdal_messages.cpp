/*
 * Silences GDAL's messages while a QuietGdal lives, and notes want of memory in a flag for the
 * whole process, which gdalFailure() reads and resetGdalMessages() clears.
 */
#include "gdal_messages.h"

#include <cpl_error.h>

#include <atomic>

namespace quorvel {
namespace {

std::atomic<bool> outOfMemory{false};

// The flag outlasts later errors, which replace GDAL's last message and number.
void CPL_STDCALL keepQuiet(CPLErr, CPLErrorNum number, const char*) {
    if (number == CPLE_OutOfMemory) outOfMemory = true;
}

}  // namespace

QuietGdal::QuietGdal() { CPLPushErrorHandler(keepQuiet); }

QuietGdal::~QuietGdal() { CPLPopErrorHandler(); }

void resetGdalMessages() {
    CPLErrorReset();
    outOfMemory = false;
}

std::string gdalFailure(const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    const std::string text = message && *message ? message : fallback;
    return outOfMemory || CPLGetLastErrorNo() == CPLE_OutOfMemory ? "out of memory: " + text : text;
}

}  // namespace quorvel
