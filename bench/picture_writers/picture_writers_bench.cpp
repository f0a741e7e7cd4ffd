// The writers on the largest map of the real data, scheme 7, at 1, 2 and every core:
// BMP and PNG into memory, and the GeoTIFF through GDAL into memory. The picture is in
// memory as 32-bit pixels, so the times include the writers' conversion to 24 bits,
// which the drawing pass saves once it colours into the writers' rows.
//
//   picture_writers_bench ELEVATION_FILE [benchmark options]

#include "bmp_writer.h"
#include "geographic_system.h"
#include "geotiff_writer.h"
#include "png_writer.h"
#include "real_map.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

std::unique_ptr<ImageSurface> map;

// Bytes kept in a buffer that is large enough from the start, as a page cache would
// take them.
struct Memory {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(std::size_t{32} << 20);
    std::size_t used = 0;
    ByteSink sink() {
        used = 0;
        return [this](const void* data, std::size_t size) {
            std::memcpy(bytes.data() + used, data, size);
            used += size;
        };
    }
};

template <class Write>
void run(benchmark::State& state, Write write) {
    const PictureRows rows = rowsOfArgbPicture(map->argbData(), map->width(), map->height());
    const PictureWriting writing{static_cast<int>(state.range(0))};
    Memory out;
    for (auto _ : state) {
        write(rows, out.sink(), writing);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.counters["threads"] = state.range(0) ? static_cast<double>(state.range(0)) : availableCores();
    state.counters["bytes"] = static_cast<double>(out.used);
}

void BM_Bmp(benchmark::State& state) {
    run(state, [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writeBmp(r, s, w); });
}
void BM_Png(benchmark::State& state) {
    run(state, [](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writePng(r, s, w); });
}
void BM_GeoTiff(benchmark::State& state) {
    const GeoTiffPlace place{{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, geographicGeoTiffKeys};
    run(state, [&](const PictureRows& r, const ByteSink& s, const PictureWriting& w) { writeGeoTiff(r, place, s, w); });
}

// 0 is every core.
BENCHMARK(BM_Bmp)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Png)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeoTiff)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_writers_bench ELEVATION_FILE [benchmark options]\n");
        return 2;
    }
    quorvel::map = std::make_unique<quorvel::ImageSurface>(quorvel::bench::realMap(argv[1], 7));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
