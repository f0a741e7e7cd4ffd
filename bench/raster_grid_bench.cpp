// A map's read of a 2400 x 2400 block (a 15-arc-second grid's ten degrees) from a
// DEFLATE-tiled Int16 GeoTIFF, made at start-up in /dev/shm: through the grid reader with
// GDAL decoding the tiles on one thread and on every core, and GDAL's own RasterIO of the
// same window beside them. Every iteration opens the file afresh, so that GDAL's block
// cache holds none of the tiles; items_per_second counts cells read.

#include "raster_grid.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <vector>

namespace quorvel {
namespace {

constexpr int GridSize = 4800;
constexpr int BlockSize = 2400;
constexpr int BlockStart = 1200;

std::filesystem::path benchFile;

// Smooth ranges with a metre or two of noise, which compresses about as real terrain does.
void writeGrid(const std::filesystem::path& file) {
    GDALAllRegister();
    char** options = nullptr;
    options = CSLSetNameValue(options, "TILED", "YES");
    options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
    options = CSLSetNameValue(options, "PREDICTOR", "2");
    options = CSLSetNameValue(options, "NUM_THREADS", "ALL_CPUS");
    GDALDataset* dataset = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        file.c_str(), GridSize, GridSize, 1, GDT_Int16, options);
    CSLDestroy(options);
    if (!dataset) throw std::runtime_error("cannot make " + file.string());
    double gt[6] = {0, 1.0 / 240, 0, 20, 0, -1.0 / 240};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::mt19937 random(30);
    std::uniform_int_distribution<int> noise(-2, 2);
    std::vector<std::int16_t> row(GridSize);
    for (int r = 0; r < GridSize; ++r) {
        for (int c = 0; c < GridSize; ++c)
            row[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(
                std::lround(2500 * std::sin(c * 0.004) * std::cos(r * 0.003) + 800 * std::sin((c + 2 * r) * 0.02) +
                            noise(random)));
        if (dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, r, GridSize, 1, row.data(), GridSize, 1, GDT_Int16, 0,
                                                0) != CE_None)
            throw std::runtime_error("cannot write " + file.string());
    }
    GDALClose(dataset);
}

// Threads 0 for every core.
void readThroughReader(benchmark::State& state) {
    const RasterGridOptions options{.decodingThreads = static_cast<int>(state.range(0))};
    for (auto _ : state) {
        const auto grid = openRasterGrid(benchFile, options);
        auto block = grid->readBlock(0, BlockStart, BlockSize, BlockStart, BlockSize);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockSize * BlockSize);
}
BENCHMARK(readThroughReader)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What opening costs beside the read: the checks of the grid's coordinate system, its
// overviews and its heights.
void openOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto grid = openRasterGrid(benchFile, {.decodingThreads = 1});
        benchmark::DoNotOptimize(grid.get());
    }
}
BENCHMARK(openOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void gdalRasterIo(benchmark::State& state) {
    std::vector<std::int16_t> block(static_cast<std::size_t>(BlockSize) * BlockSize);
    for (auto _ : state) {
        GDALDataset* dataset = GDALDataset::Open(benchFile.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
        if (dataset->GetRasterBand(1)->RasterIO(GF_Read, BlockStart, BlockStart, BlockSize, BlockSize, block.data(),
                                                BlockSize, BlockSize, GDT_Int16, 0, 0) != CE_None)
            state.SkipWithError("RasterIO failed");
        GDALClose(dataset);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BlockSize * BlockSize);
}
BENCHMARK(gdalRasterIo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    quorvel::benchFile = folder / ("quorvel-raster-grid-bench-" + std::to_string(::getpid()) + ".tif");
    int status = 0;
    try {
        quorvel::writeGrid(quorvel::benchFile);
        std::cerr << "grid: " << quorvel::benchFile << ", " << std::filesystem::file_size(quorvel::benchFile)
                  << " bytes\n";
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        status = 1;
    }
    std::filesystem::remove(quorvel::benchFile);
    return status;
}
