// GDAL's deflate GeoTIFF of the real maps with each predictor, ZLEVEL and block shape,
// at each number of threads: the file's size and the best of three whole encodes into
// memory.
//
//   geotiff-choices ELEVATION_FILE [--schemes 0,2,7,8] [--predictors 1,2] [--levels 1,6]
//                   [--blocks strip1,strip16,tile256] [--threads 1,2,0]
// A block is stripN (strips of N rows) or tileN (tiles of N x N). Prints one CSV line a
// combination.

#include "geotiff_writer.h"
#include "real_map.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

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
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: geotiff-choices ELEVATION_FILE [--schemes LIST] [--predictors LIST] "
                             "[--levels LIST] [--blocks LIST] [--threads LIST]\n");
        return 2;
    }
    std::string schemes = "0,2,7,8", predictors = "1,2", levels = "1,6", blocks = "strip1,strip16,tile256",
                threads = "1,2,0";
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::string* value = option == "--schemes"      ? &schemes
                             : option == "--predictors" ? &predictors
                             : option == "--levels"     ? &levels
                             : option == "--blocks"     ? &blocks
                             : option == "--threads"    ? &threads
                                                        : nullptr;
        if (!value) {
            std::fprintf(stderr, "geotiff-choices: unknown option %s\n", option.c_str());
            return 2;
        }
        *value = argv[i + 1];
    }
    // The largest map's place, as quorvel-render gives it at centre meridian 0.
    const GeoReference place{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, "EPSG:4326"};

    std::printf("scheme,predictor,level,block,threads,bytes,ms\n");
    for (const std::string& scheme : split(schemes)) {
        const ImageSurface map = bench::realMap(argv[1], static_cast<std::int16_t>(std::stoi(scheme)));
        const PictureRows rows = rowsOfArgbPicture(map.argbData(), map.width(), map.height());
        for (const std::string& predictor : split(predictors))
            for (const std::string& level : split(levels))
                for (const std::string& block : split(blocks))
                    for (const std::string& count : split(threads)) {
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
