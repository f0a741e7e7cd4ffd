/*
 * Builds the program's errors from fixed pairs of number and text, and turns errno values into
 * them. The functions return an Error and leave the throwing to the caller, so an error can
 * equally be shown without being thrown.
 */
#include "error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

Error invalidProcedureCallError() {
    return Error(error_number::InvalidProcedureCall, "Invalid procedure call or argument");
}

Error overflowError() { return Error(error_number::Overflow, "Overflow"); }

Error outOfMemoryError() { return Error(error_number::OutOfMemory, "Out of memory"); }

Error subscriptOutOfRangeError() { return Error(error_number::SubscriptOutOfRange, "Subscript out of range"); }

Error badFileNameOrNumberError() { return Error(error_number::BadFileNameOrNumber, "Bad file name or number"); }

Error fileNotFoundError() { return Error(error_number::FileNotFound, "File not found"); }

Error deviceIOError() { return Error(error_number::DeviceIO, "Device I/O error"); }

Error diskFullError() { return Error(error_number::DiskFull, "Disk full"); }

Error inputPastEndOfFileError() {
    return Error(error_number::InputPastEndOfFile, "Input past end of file");
}

Error badRecordNumberError() { return Error(error_number::BadRecordNumber, "Bad record number"); }

Error tooManyFilesError() { return Error(error_number::TooManyFiles, "Too many files"); }

Error pathFileAccessError() {
    return Error(error_number::PathFileAccess, "Path/File access error");
}

Error invalidPropertyValueError() {
    return Error(error_number::InvalidPropertyValue, "Invalid property value");
}

std::string errorBoxText(const Error& error) {
    return "Error " + std::to_string(error.number()) + ": " + error.text();
}

// Several causes share one result, so the original errno value cannot be recovered from a mapped
// error.
Error systemError(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
    // ENOTDIR means that a parent in the path is not a folder, so to the user the file is simply
    // not there.
    case ENOTDIR:
        return fileNotFoundError();
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return pathFileAccessError();
    case ENOSPC:
        return diskFullError();
    case EIO:
        return deviceIOError();
    case EMFILE:
    case ENFILE:
        return tooManyFilesError();
    default:
        // ENOMEM also ends here, not at outOfMemoryError. The Error copies the text at once, which
        // matters because a later strerror call may overwrite its buffer.
        return Error(error_number::SystemErrorBase + errnoValue, std::strerror(errnoValue));
    }
}

}  // namespace quorvel
