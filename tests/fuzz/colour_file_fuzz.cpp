// Arbitrary bytes as a colour-table file, read and, when it reads, keyed and coloured
// over a grid. The first bytes pick the name's ending and the grid's extremes. Anything but a ColourFileError that escapes is a fault, and so is a
// crash or a sanitizer's report.
#include "colour_table_file.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::string name = data[0] & 1 ? "fuzz.cpt" : "fuzz.txt";
    auto height = [&](std::size_t i) { return static_cast<std::int16_t>(data[i] | (data[i + 1] << 8)); };
    std::int16_t lowest = height(1), highest = height(3);
    if (lowest > highest) std::swap(lowest, highest);
    try {
        const quorvel::ColourTableFile table =
            quorvel::ColourTableFile::parse(name, std::string(reinterpret_cast<const char*>(data) + 5, size - 5));
        table.key({lowest, highest});
        if (table.format() == quorvel::ColourFileFormat::GmtCpt)
            table.gmtColours({lowest, highest});
        else
            table.gdaldemColours({lowest, highest});
    } catch (const quorvel::ColourFileError&) {
    }
    return 0;
}
