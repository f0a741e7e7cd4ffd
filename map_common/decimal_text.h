#pragma once

#include <charconv>
#include <string>

namespace quorvel {

// A double with every digit it has, as "%.17g" writes it in the C locale: with a point
// whatever locale the process runs in. Qt takes the user's locale at start-up, and a
// decimal comma would reach PROJ, GDAL and the files that GIS tools read.
inline std::string exactDecimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    return std::string(text, end);
}

}  // namespace quorvel
