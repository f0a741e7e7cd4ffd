// GDAL's deflate GeoTIFF of the real maps with each predictor, ZLEVEL and block shape,
// at each number of threads: the file's size and the best of three whole encodes into
// memory.
//
//   geotiff-choices ELEVATION_FILE [--schemes 0,2,7,8] [--predictors 1,2] [--levels 1,6]
//                   [--blocks strip1,strip16,tile256] [--threads 1,2,0]
// A block is stripN (strips of N rows) or tileN (tiles of N x N). Prints one CSV line a
// combination.

#include "choice_lists.h"
#include "geotiff_writer.h"
#include "real_map.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

GeoTiffCompression compressionOf(const std::string& predictor, const std::string& level, const std::string& block) {
    GeoTiffCompression c;
    c.horizontalPredictor = predictor == "2";
    c.level = std::stoi(level);
    if (block.rfind("strip", 0) == 0) {
        c.tileWidth = 0;
        c.blockRows = std::stoi(block.substr(5));
    } else if (block.rfind("tile", 0) == 0) {
        c.tileWidth = c.blockRows = std::stoi(block.substr(4));
    } else {
        throw std::invalid_argument("a block is stripN or tileN, not " + block);
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> lists = {{"--schemes", "0,2,7,8"}, {"--predictors", "1,2"},
                                                {"--levels", "1,6"}, {"--blocks", "strip1,strip16,tile256"},
                                                {"--threads", "1,2,0"}};
    if (!bench::readChoiceLists(argc, argv, lists)) return 2;
    using bench::split;
    // The largest map's place, as quorvel-render gives it at centre meridian 0.
    const GeoReference place{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, "EPSG:4326"};

    std::printf("scheme,predictor,level,block,threads,bytes,ms\n");
    for (const std::string& scheme : split(lists["--schemes"])) {
        const ImageSurface map = bench::realMap(argv[1], static_cast<std::int16_t>(std::stoi(scheme)));
        const PictureRows rows = rowsOfArgbPicture(map.argbData(), map.width(), map.height());
        for (const std::string& predictor : split(lists["--predictors"]))
            for (const std::string& level : split(lists["--levels"]))
                for (const std::string& block : split(lists["--blocks"]))
                    for (const std::string& count : split(lists["--threads"])) {
                        const GeoTiffCompression c = compressionOf(predictor, level, block);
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
                        std::printf("%s,%s,%s,%s,%s,%zu,%.1f\n", scheme.c_str(), predictor.c_str(), level.c_str(),
                                    block.c_str(), count.c_str(), bytes, best);
                        std::fflush(stdout);
                    }
    }
}
