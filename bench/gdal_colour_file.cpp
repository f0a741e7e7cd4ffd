// Writes a colour file for `gdaldem color-relief` that paints every 16-bit height as
// the given colour scheme does: each run of heights of one colour becomes a pair of
// entries at its two ends, so GDAL's interpolation between them changes nothing and no
// height falls between runs.
//
//     gdal-colour-file SCHEME > colours.txt

#include "elevation_colour.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

void printEntry(int height, quorvel::Pen pen) {
    const std::uint32_t value = quorvel::colourValue(pen);
    std::printf("%d %u %u %u\n", height, value & 0xFFu, (value >> 8) & 0xFFu, (value >> 16) & 0xFFu);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::optional<std::int16_t> scheme =
        argc == 2 ? std::optional<std::int16_t>(static_cast<std::int16_t>(std::atoi(argv[1])))
                  : std::nullopt;
    if (!scheme || !quorvel::isColourScheme(*scheme) || std::to_string(*scheme) != argv[1]) {
        const auto& table = quorvel::ColourSchemes;
        std::string schemes;
        for (std::size_t i = 0; i < table.size(); ++i)
            schemes += (i == 0 ? "" : i + 1 == table.size() ? " or " : ", ") + std::string(table[i].name);
        std::fprintf(stderr, "usage: gdal-colour-file SCHEME (%s)\n", schemes.c_str());
        return 2;
    }
    // Heights that overflow the scheme's arithmetic get no entry: the map cannot show
    // them, and real data never holds them.
    bool inRun = false;
    int runStart = 0;
    quorvel::Pen runPen{};
    auto endRun = [&](int last) {
        if (!inRun) return;
        printEntry(runStart, runPen);
        if (last != runStart) printEntry(last, runPen);
        inRun = false;
    };
    constexpr int Lowest = std::numeric_limits<std::int16_t>::min();
    constexpr int Highest = std::numeric_limits<std::int16_t>::max();
    for (int h = Lowest; h <= Highest; ++h) {
        quorvel::Pen pen{};
        if (quorvel::penColour(*scheme, static_cast<std::int16_t>(h), pen) !=
            quorvel::PenResult::Written) {
            endRun(h - 1);
            continue;
        }
        if (inRun && quorvel::colourValue(pen) != quorvel::colourValue(runPen)) endRun(h - 1);
        if (!inRun) {
            inRun = true;
            runStart = h;
            runPen = pen;
        }
    }
    endRun(Highest);
    return 0;
}
