#include "grid_input_messages.h"

#include "grid_input_file.h"

#include <cpl_error.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quorvel {
namespace {

std::atomic<bool> outOfMemory{false};

// The message before the last: GDAL may end a failed open with a reason of its own
// that hides the driver's, which came before it.
std::mutex messagesMutex;
std::string lastMessage, messageBefore;

void CPL_STDCALL keepQuiet(CPLErr, CPLErrorNum number, const char* message) {
    if (number == CPLE_OutOfMemory) outOfMemory = true;
    const std::lock_guard lock(messagesMutex);
    messageBefore = std::move(lastMessage);
    lastMessage = message ? message : "";
}

// GDAL's "NAME: No such file or directory" for a subdataset name whose file is there,
// such as NETCDF:"grid.nc":nosuch: the driver said what is missing before.
bool isFalseNoSuchFile(const std::string& message) {
    const std::string reason = std::string(": ") + std::strerror(ENOENT);
    if (CPLGetLastErrorNo() != CPLE_OpenFailed || !message.ends_with(reason)) return false;
    const std::string name = message.substr(0, message.size() - reason.size());
    const auto file = fileOfDatasetName(name);
    std::error_code ignored;
    return file != std::filesystem::path(name) && std::filesystem::exists(file, ignored);
}

}  // namespace

QuietGdal::QuietGdal() { CPLPushErrorHandler(keepQuiet); }

QuietGdal::~QuietGdal() { CPLPopErrorHandler(); }

void resetGdalMessages() {
    CPLErrorReset();
    outOfMemory = false;
    const std::lock_guard lock(messagesMutex);
    lastMessage.clear();
    messageBefore.clear();
}

std::string gdalFailure(const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    std::string text = message && *message ? message : fallback;
    {
        const std::lock_guard lock(messagesMutex);
        if (isFalseNoSuchFile(text) && text == lastMessage && !messageBefore.empty()) text = messageBefore;
    }
    return outOfMemory || CPLGetLastErrorNo() == CPLE_OutOfMemory ? "out of memory: " + text : text;
}

}  // namespace quorvel
