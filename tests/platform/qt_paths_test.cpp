#include "qt_paths.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Names as the system may hold them: valid UTF-8 of every length, and bytes that are
// not (a Latin-1 letter, a stray continuation byte, an overlong slash, an encoded
// surrogate, a sequence cut short at the end).
TEST(QtPaths, EveryNameComesBackByteForByte) {
    const std::string names[] = {"etopo5.raw", "Gr\xc3\xb6\xc3\x9f" "e", "\xe2\x82\xac \xf0\x9f\x97\xba",
                                 "bad\xe9.BMP", "\x80x", "\xc0\xaf", "\xed\xa0\x80", "end\xe2\x82"};
    for (const auto& name : names) EXPECT_EQ(localName(qtName(name)), name) << name;
    std::string everyByte;
    for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
    EXPECT_EQ(localName(qtName(everyByte)), everyByte);
}

TEST(QtPaths, ValidNamesReadAsQtReadsThem) {
    for (const char* name : {"etopo5.raw", "Gr\xc3\xb6\xc3\x9f" "e", "\xe2\x82\xac \xf0\x9f\x97\xba"})
        EXPECT_EQ(qtName(name), QString::fromUtf8(name));
    EXPECT_EQ(localName(QStringLiteral("S\u00e3o")), "S\xc3\xa3o");
}

// A name with bytes Qt cannot decode is still a different name from its neighbours.
TEST(QtPaths, UndecodableBytesStayDistinct) {
    EXPECT_NE(qtName("bad\xe9.BMP"), qtName("bad\xef\xbf\xbd.BMP"));
    EXPECT_NE(qtName("a\xe9"), qtName("a\xe8"));
}

}  // namespace
}  // namespace quorvel
