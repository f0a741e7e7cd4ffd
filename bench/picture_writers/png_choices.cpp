// PNG's filters, zlib's levels, strategies, searches and memory, and the band size, each
// tried on the real maps: the file's size and the best of three whole encodes into memory.
//
//   png-choices ELEVATION_FILE [--schemes 0,2,7,8] [--filters F,...] [--strategies S,...]
//               [--levels L,...] [--tunes T,...] [--mem-levels M,...] [--window-bits W,...]
//               [--bands-kib K,...] [--threads N]
// Filters none, sub, up, average, paeth, adaptive, sub-or-up; strategies default,
// filtered, rle. A tune is zlib's search in place of the level's own, GOOD:LAZY:NICE:CHAIN
// (deflateTune), or "level" for the level's own. A list left out is the writer's default
// alone; threads 0 is every core. Prints one CSV line a combination.

#include "choice_lists.h"
#include "png_writer.h"
#include "real_map.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

const std::vector<std::string> FilterNames = {"none", "sub", "up", "average", "paeth", "adaptive", "sub-or-up"};
const std::vector<std::string> StrategyNames = {"default", "filtered", "rle"};

int indexIn(const std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) throw std::invalid_argument("unknown choice: " + name);
    return static_cast<int>(found - names.begin());
}

std::string tuneName(const DeflateTune& t) {
    if (t.isLevelsOwn()) return "level";
    return std::to_string(t.goodLength) + ":" + std::to_string(t.maxLazy) + ":" + std::to_string(t.niceLength) + ":" +
           std::to_string(t.maxChain);
}

DeflateTune tuneOf(const std::string& text) {
    if (text == "level") return {};
    DeflateTune t;
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d", &t.goodLength, &t.maxLazy, &t.niceLength, &t.maxChain) != 4 ||
        t.maxChain <= 0)
        throw std::invalid_argument("a tune is GOOD:LAZY:NICE:CHAIN, not " + text);
    return t;
}

struct Outcome {
    std::size_t bytes = 0;
    double milliseconds = 1e30;
};

Outcome encode(const PictureRows& rows, const PngCompression& compression, int threads) {
    Outcome best;
    std::vector<std::uint8_t> file;
    file.reserve(std::size_t{16} << 20);
    for (int run = 0; run < 3; ++run) {
        file.clear();
        const auto start = std::chrono::steady_clock::now();
        writePng(
            rows,
            [&](const void* data, std::size_t size) {
                const auto* bytes = static_cast<const std::uint8_t*>(data);
                file.insert(file.end(), bytes, bytes + size);
            },
            {threads}, compression);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = {file.size(), std::min(best.milliseconds, took.count())};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const PngCompression chosen;
    std::map<std::string, std::string> lists = {
        {"--schemes", "0,2,7,8"},
        {"--filters", FilterNames.at(static_cast<std::size_t>(chosen.filter))},
        {"--strategies", StrategyNames.at(static_cast<std::size_t>(chosen.strategy))},
        {"--levels", std::to_string(chosen.level)},
        {"--bands-kib", std::to_string(chosen.bandBytes >> 10)},
        {"--tunes", tuneName(chosen.tune)},
        {"--mem-levels", std::to_string(chosen.memLevel)},
        {"--window-bits", std::to_string(chosen.windowBits)},
        {"--threads", "0"}};
    if (!bench::readChoiceLists(argc, argv, lists)) return 2;
    using bench::split;
    const std::string threads = lists["--threads"];

    std::printf("scheme,filter,strategy,level,band_kib,tune,mem_level,window_bits,threads,bytes,ms\n");
    for (const std::string& scheme : split(lists["--schemes"])) {
        const ImageSurface map = bench::realMap(argv[1], static_cast<std::int16_t>(std::stoi(scheme)));
        const PictureRows rows = rowsOfArgbPicture(map.argbData(), map.width(), map.height());
        for (const std::string& filter : split(lists["--filters"]))
            for (const std::string& strategy : split(lists["--strategies"]))
                for (const std::string& level : split(lists["--levels"]))
                    for (const std::string& band : split(lists["--bands-kib"]))
                        for (const std::string& tune : split(lists["--tunes"]))
                            for (const std::string& memLevel : split(lists["--mem-levels"]))
                                for (const std::string& windowBits : split(lists["--window-bits"])) {
                                    // RLE looks for nothing but runs, the same at every level.
                                    if (strategy == "rle" && level != split(lists["--levels"]).front()) continue;
                                    PngCompression c{static_cast<PngFilter>(indexIn(FilterNames, filter)),
                                                     std::stoi(level),
                                                     static_cast<DeflateStrategy>(indexIn(StrategyNames, strategy)),
                                                     std::stoul(band) << 10};
                                    c.tune = tuneOf(tune);
                                    c.memLevel = std::stoi(memLevel);
                                    c.windowBits = std::stoi(windowBits);
                                    const Outcome o = encode(rows, c, std::stoi(threads));
                                    std::printf("%s,%s,%s,%s,%s,%s,%s,%s,%s,%zu,%.1f\n", scheme.c_str(),
                                                filter.c_str(), strategy.c_str(), level.c_str(), band.c_str(),
                                                tune.c_str(), memLevel.c_str(), windowBits.c_str(), threads.c_str(),
                                                o.bytes, o.milliseconds);
                                    std::fflush(stdout);
                                }
    }
}
