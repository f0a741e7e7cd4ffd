// gdaldemHeightColours behind one C entry point, in a module of its own for
// gdal_load_bench to load, as the GDAL module of quorvel-render is loaded.

#include "gdaldem_colours.h"

#include <algorithm>
#include <string>

extern "C" __attribute__((visibility("default"))) int quorvel_bench_gdaldem_colours(const char* text, std::size_t size,
                                                                                 int lowest, int highest,
                                                                                 std::uint32_t* out) {
    try {
        const std::vector<std::uint32_t> colours = quorvel::gdaldemHeightColours(std::string(text, size), lowest, highest);
        std::copy(colours.begin(), colours.end(), out);
        return 0;
    } catch (...) {
        return 1;
    }
}
