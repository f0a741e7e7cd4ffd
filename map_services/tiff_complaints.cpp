/*
 * Collects into one string the first error libtiff raises, as module and text; later errors and
 * all warnings are dropped.
 */
#include "tiff_complaints.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace quorvel {
namespace {

int keepFirstError(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
    auto& first = *static_cast<std::string*>(userData);
    if (first.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        first = std::string(module ? module : "libtiff") + ": " + text;
    }
    // Nonzero keeps libtiff's global handlers from running too.
    return 1;
}

int passOverWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffComplaints::TiffComplaints() : options_(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree) {
    if (!options_) throw std::bad_alloc();
    // libtiff keeps this pointer, so the object must outlive files opened with it.
    TIFFOpenOptionsSetErrorHandlerExtR(options_.get(), keepFirstError, &first_);
    TIFFOpenOptionsSetWarningHandlerExtR(options_.get(), passOverWarning, nullptr);
}

}  // namespace quorvel
