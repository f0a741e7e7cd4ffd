// The deflate GeoTIFF of the real maps at each libdeflate level and strip height, at
// each number of threads: the file's size and the best of three whole encodes into
// memory.
//
//   geotiff-choices ELEVATION_FILE [--schemes 0,2,7,8] [--levels 1,2,6] [--strips 1,16,32,64]
//                   [--threads 1,2,0]
// Prints one CSV line a combination.

#include "choice_lists.h"
#include "geographic_system.h"
#include "geotiff_writer.h"
#include "real_map.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

using namespace quorvel;

int main(int argc, char** argv) {
    std::map<std::string, std::string> lists = {{"--schemes", "0,2,7,8"}, {"--levels", "1,2,6"},
                                                {"--strips", "1,16,32,64"}, {"--threads", "1,2,0"}};
    if (!bench::readChoiceLists(argc, argv, lists)) return 2;
    using bench::split;
    // The largest map's place, as quorvel-render gives it at centre meridian 0.
    const GeoTiffPlace place{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, geographicGeoTiffKeys};

    std::printf("scheme,level,strip_rows,threads,bytes,ms\n");
    for (const std::string& scheme : split(lists["--schemes"])) {
        const ImageSurface map = bench::realMap(argv[1], static_cast<std::int16_t>(std::stoi(scheme)));
        const PictureRows rows = rowsOfArgbPicture(map.argbData(), map.width(), map.height());
        for (const std::string& level : split(lists["--levels"]))
            for (const std::string& strip : split(lists["--strips"]))
                for (const std::string& count : split(lists["--threads"])) {
                    const GeoTiffCompression c{std::stoi(level), std::stoi(strip)};
                    std::size_t bytes = 0;
                    double best = 1e30;
                    for (int run = 0; run < 3; ++run) {
                        const auto start = std::chrono::steady_clock::now();
                        writeGeoTiff(rows, place, [&](const void*, std::size_t size) { bytes = size; },
                                     {std::stoi(count)}, c);
                        const std::chrono::duration<double, std::milli> took =
                            std::chrono::steady_clock::now() - start;
                        best = std::min(best, took.count());
                    }
                    std::printf("%s,%s,%s,%s,%zu,%.1f\n", scheme.c_str(), level.c_str(), strip.c_str(),
                                count.c_str(), bytes, best);
                    std::fflush(stdout);
                }
    }
}
