#include "error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

Error overflowError() { return Error(error_number::Overflow, "Overflow"); }

Error inputPastEndOfFileError() {
    return Error(error_number::InputPastEndOfFile, "Input past end of file");
}

Error fileNotFoundError() { return Error(error_number::FileNotFound, "File not found"); }

Error pathFileAccessError() {
    return Error(error_number::PathFileAccess, "Path/File access error");
}

Error systemError(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return fileNotFoundError();
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return pathFileAccessError();
    default:
        return Error(errnoValue, std::strerror(errnoValue));
    }
}

}  // namespace quorvel
