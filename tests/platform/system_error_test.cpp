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

// A file's name or content inside a message reaches a terminal or a window escaped: no
// byte of it can end the message, start an escape sequence or a line of its own; text,
// UTF-8 included, stays as it is.
TEST(ShownText, EscapesControlsAndStrayBytes) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string terminal, window;  // without and with line breaks kept
    } cases[] = {
        {"plain /tmp/grid.tif: it is cut short", "plain /tmp/grid.tif: it is cut short",
         "plain /tmp/grid.tif: it is cut short"},
        {"a\0b"s, "a\\x00b", "a\\x00b"},
        {"\x1b]0;owned\x07x.tif", "\\x1b]0;owned\\x07x.tif", "\\x1b]0;owned\\x07x.tif"},
        {"line\nnext\rover\tcell", "line\\x0anext\\x0dover\tcell", "line\nnext\\x0dover\tcell"},
        {"del\x7f", "del\\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "2J", "c1 \\x9b2J", "c1 \\x9b2J"},
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9", "latin1 \\xe9t\\xe9"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80",
         "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
        {"cut \xe2\x82", "cut \\xe2\\x82", "cut \\xe2\\x82"},
        {"\u00e9t\u00e9 \u00a0 \u20ac \U0001F30D \\x", "\u00e9t\u00e9 \u00a0 \u20ac \U0001F30D \\x",
         "\u00e9t\u00e9 \u00a0 \u20ac \U0001F30D \\x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        EXPECT_EQ(shownText(c.text), c.terminal);
        EXPECT_EQ(shownText(c.text, true), c.window);
    }
}

}  // namespace
}  // namespace quorvel
