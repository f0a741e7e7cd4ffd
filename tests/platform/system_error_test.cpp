#include "error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quorvel {
namespace {

// The causes a user meets get the program's own numbers; every other one keeps the
// system's text under a number no error of the program's own can have, so that no two
// causes are shown under one number.
TEST(SystemError, NumbersEachCauseApart) {
    const struct {
        int errnoValue;
        int number;
        const char* text;
    } cases[] = {
        {ENOENT, 53, "File not found"},        {ENOTDIR, 53, "File not found"},
        {EACCES, 75, "Path/File access error"}, {EPERM, 75, "Path/File access error"},
        {EROFS, 75, "Path/File access error"},  {EISDIR, 75, "Path/File access error"},
        {ENOSPC, 61, "Disk full"},             {EIO, 57, "Device I/O error"},
        {EMFILE, 67, "Too many files"},        {ENFILE, 67, "Too many files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        const Error error = systemError(c.errnoValue);
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.text(), c.text);
    }
    // EIO is 5 and EFBIG 27: neither may show as the program's 5 or any other of its own.
    for (int other : {EFBIG, EDQUOT, EBUSY, EINVAL, ENOMEM, ETXTBSY, ELOOP, ENAMETOOLONG}) {
        SCOPED_TRACE(other);
        const Error error = systemError(other);
        EXPECT_EQ(error.number(), error_number::SystemErrorBase + other);
        EXPECT_GT(error.number(), error_number::InvalidPropertyValue);
        EXPECT_EQ(error.text(), std::strerror(other));
    }
    EXPECT_EQ(errorBoxText(systemError(EFBIG)), "Error 10027: File too large");
}

}  // namespace
}  // namespace quorvel
