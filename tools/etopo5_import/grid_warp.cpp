/*
 * Resamples a source grid onto the global 5-minute grid and hands the heights to a callback, one
 * row at a time from the north. Averaging is first offered to averageOntoTargetGrid; other
 * methods, and grids it declines, go through GDAL's warper. For that the source is repeated round
 * the globe in a virtual dataset, warped into a grid in memory, and read back in blocks. Scale and
 * offset are applied last, so the warper works on stored values and can compare them with the
 * no-data value.
 */
#include "grid_warp.h"

#include "area_average.h"

#include "elevation_grid.h"
#include "grid_input_error.h"
#include "grid_input_messages.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_vrt.h>
#include <gdalwarper.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

constexpr double TargetStep = 1.0 / CellsPerDegree;
constexpr int TargetRows = ElevationRows;
// The warper's own working memory; GDAL's block cache is limited apart, so that the
// import stays well inside half a gigabyte whatever the input's size. Chunks this small
// stay in the processor's caches: measured faster than 128 MiB by half.
constexpr double WarpMemoryBytes = 16.0 * 1024 * 1024;
constexpr int RowsReadAtOnce = 64;

bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// Whether v lies on the lattice of whole 5-minute steps, within a hundredth of a cell.
bool onFiveMinuteLattice(double v) {
    // 0.0833 degrees is 0.9996 cells and passes, while 0.04 degrees is 0.48 cells and does not.
    const double cells = v * CellsPerDegree;
    return near(cells, std::nearbyint(cells), 0.01);
}

// Cell centres are compared, not edges, and either row order will do. The grid may start at
// another meridian, as long as its columns are shifted by whole cells.
bool isTargetGrid(const SourceGrid& grid) {
    return grid.columns == GridColumns && near(std::abs(grid.rowStep), TargetStep, 1e-9) &&
           onFiveMinuteLattice(grid.west + grid.columnStep / 2) &&
           onFiveMinuteLattice(grid.rowOrigin + grid.rowStep / 2);
}

constexpr const char* WarpFailed = "GDAL's warper failed";

// The grid round the globe as many times as it takes, from a meridian west of the
// target's first cell, so that every target cell and the source cells its kernel
// reaches lie in one stretch, wherever the grid starts: three turns, more for a grid of
// cells so wide (a column or two round the globe) that the kernel reaches further.
GdalDataset wrappedAroundGlobe(const SourceGrid& grid, const std::string& name) {
    // A 5-minute grid from 0 degrees has a margin of 0.25, so turns is 1, start is -360 and three
    // copies suffice. Two columns of 180 degrees from 0 give a margin of 360.08, a start of -720
    // and five copies.
    const double margin = 2 * std::max(grid.columnStep, TargetStep) + TargetStep;
    const double turns = std::ceil((grid.west + TargetStep / 2 + margin) / 360);
    // Since turns is rounded up, start lies at least margin west of the target's western edge at
    // -TargetStep / 2.
    const double start = grid.west - 360 * turns;
    const int copies = std::max(3, static_cast<int>(std::ceil((360 - TargetStep / 2 + margin - start) / 360)));
    const double transform[6] = {start, grid.columnStep, 0, grid.rowOrigin, 0, grid.rowStep};
    // The source grid is at most one arc-second fine, so this stays far inside an int.
    const long long width = static_cast<long long>(copies) * grid.columns;
    if (width > std::numeric_limits<int>::max()) throw ImportError(name, "it has too many columns to wrap round the globe");
    GdalDataset vrt(static_cast<GDALDatasetH>(VRTCreate(static_cast<int>(width), grid.rows)));
    if (!vrt.get()) throw ImportError(name, "GDAL cannot set up the warp: " + gdalFailure(WarpFailed));
    GDALRasterBandH source = GDALGetRasterBand(grid.dataset.get(), grid.band);
    GDALSetGeoTransform(vrt.get(), const_cast<double*>(transform));
    VRTAddBand(static_cast<VRTDatasetH>(vrt.get()), GDALGetRasterDataType(source), nullptr);
    auto* band = static_cast<VRTSourcedRasterBandH>(GDALGetRasterBand(vrt.get(), 1));
    if (!band) throw ImportError(name, "GDAL cannot set up the warp: " + gdalFailure(WarpFailed));
    // Each copy keeps its size, so nothing is resampled here, and the column offset stays below
    // the width checked above. No cells are copied: the VRT reads them from the source when the
    // warper asks, so the source must stay open. The no-data value is passed in warpOptions
    // instead.
    for (int turn = 0; turn < copies; ++turn)
        VRTAddSimpleSource(band, source, 0, 0, grid.columns, grid.rows, turn * grid.columns, 0, grid.columns,
                           grid.rows, "near", VRT_NODATA_UNSET);
    return vrt;
}

GdalDataset targetGrid(const std::string& name) {
    GDALDriverH memory = GDALGetDriverByName("MEM");
    resetGdalMessages();
    GdalDataset target(memory ? GDALCreate(memory, "", GridColumns, TargetRows, 1, GDT_Float64, nullptr) : nullptr);
    if (!target.get()) throw ImportError(name, "GDAL cannot set up the warp: " + gdalFailure("out of memory"));
    // The origin lies half a cell west of 0 degrees and half a cell north of 90N, which centres
    // the first cell on 90N, 0E.
    double transform[6] = {-TargetStep / 2, TargetStep, 0, 90 + TargetStep / 2, 0, -TargetStep};
    GDALSetGeoTransform(target.get(), transform);
    GDALSetRasterNoDataValue(GDALGetRasterBand(target.get(), 1), std::numeric_limits<double>::quiet_NaN());
    return target;
}

struct WarpOptionsDeleter {
    void operator()(GDALWarpOptions* options) const {
        // GDALDestroyWarpOptions does not free the transformer, so it goes first, while the
        // options still hold its pointer.
        if (options->pTransformerArg) GDALDestroyGenImgProjTransformer(options->pTransformerArg);
        GDALDestroyWarpOptions(options);
    }
};

// Auto has been resolved before this is called, so the default case serves Nearest.
GDALResampleAlg algorithmOf(Resampling resampling) {
    switch (resampling) {
    case Resampling::Average: return GRA_Average;
    case Resampling::Bilinear: return GRA_Bilinear;
    default: return GRA_NearestNeighbour;
    }
}

std::unique_ptr<GDALWarpOptions, WarpOptionsDeleter> warpOptions(const SourceGrid& grid, GDALDatasetH source,
                                                                  GDALDatasetH target, Resampling resampling,
                                                                  bool progress) {
    std::unique_ptr<GDALWarpOptions, WarpOptionsDeleter> options(GDALCreateWarpOptions());
    options->hSrcDS = source;
    options->hDstDS = target;
    options->eResampleAlg = algorithmOf(resampling);
    options->eWorkingDataType = GDT_Float64;
    options->dfWarpMemoryLimit = WarpMemoryBytes;
    options->nBandCount = 1;
    // These arrays come from CPLMalloc because GDALDestroyWarpOptions releases them with GDAL's
    // own allocator.
    options->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    options->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    options->panSrcBands[0] = options->panDstBands[0] = 1;
    if (grid.hasNoData) {
        options->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
        // A single-precision grid stores its no-data value rounded to single precision.
        const bool single = GDALGetRasterDataType(GDALGetRasterBand(source, 1)) == GDT_Float32;
        options->padfSrcNoDataReal[0] = single ? static_cast<float>(grid.noData) : grid.noData;
    }
    options->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    options->padfDstNoDataReal[0] = std::numeric_limits<double>::quiet_NaN();
    // Fills the target with NaN before warping, so cells that no source data reaches come out as
    // missing, not as a height of 0.
    options->papszWarpOptions = CSLSetNameValue(options->papszWarpOptions, "INIT_DEST", "NO_DATA");
    options->pfnProgress = progress ? GDALTermProgress : GDALDummyProgress;
    // Neither dataset is given a coordinate system, so positions are matched by the geotransforms
    // alone. A null result is caught by the caller.
    options->pTransformerArg = GDALCreateGenImgProjTransformer2(source, target, nullptr);
    options->pfnTransformer = GDALGenImgProjTransform;
    return options;
}

}  // namespace

Resampling resolvedResampling(const SourceGrid& grid, Resampling asked) {
    if (asked != Resampling::Auto) return asked;
    // Tested first because a grid already on the target's cells would also pass the test for
    // averaging; Nearest takes its values over unmixed.
    if (isTargetGrid(grid)) return Resampling::Nearest;
    // Both steps must be 5 minutes or finer to average: 1-minute cells are averaged, 10-minute
    // cells interpolated. The small slack admits a 5-minute step that rounding left slightly too
    // large.
    const double finest = TargetStep * (1 + 1e-9);
    return grid.columnStep <= finest && std::abs(grid.rowStep) <= finest ? Resampling::Average
                                                                          : Resampling::Bilinear;
}

void warpOntoTargetGrid(const SourceGrid& grid, const std::string& name, Resampling resampling, bool progress,
                        const TargetRow& row) {
    const Resampling resolved = resolvedResampling(grid, resampling);
    // A false return comes before any row is delivered, so the warper can start from the first row
    // without repeating one.
    if (resolved == Resampling::Average && averageOntoTargetGrid(grid, name, progress, row)) return;
    GdalDataset source = wrappedAroundGlobe(grid, name);
    GdalDataset target = targetGrid(name);
    {
        auto options = warpOptions(grid, source.get(), target.get(), resolved, progress);
        if (!options->pTransformerArg) throw ImportError(name, "GDAL cannot set up the warp: " + gdalFailure(WarpFailed));
        GDALWarpOperationH warp = GDALCreateWarpOperation(options.get());
        resetGdalMessages();
        const CPLErr result = warp ? GDALChunkAndWarpImage(warp, 0, 0, GridColumns, TargetRows) : CE_Failure;
        // Fetched before the operation is destroyed, so that the clean-up cannot change the
        // message.
        const std::string failure = gdalFailure(WarpFailed);
        if (warp) GDALDestroyWarpOperation(warp);
        if (result != CE_None) throw ImportError(name, "cannot read it: " + failure);
    }
    std::vector<double> rows(static_cast<std::size_t>(GridColumns) * RowsReadAtOnce);
    GDALRasterBandH band = GDALGetRasterBand(target.get(), 1);
    for (int first = 0; first < TargetRows; first += RowsReadAtOnce) {
        // 2160 rows make 33 blocks of 64 and a last one of 48.
        const int count = std::min(RowsReadAtOnce, TargetRows - first);
        if (GDALRasterIO(band, GF_Read, 0, first, GridColumns, count, rows.data(), GridColumns, count, GDT_Float64,
                         0, 0) != CE_None)
            throw ImportError(name, "cannot read the warped grid: " + gdalFailure(WarpFailed));
        for (int r = 0; r < count; ++r) {
            double* values = rows.data() + static_cast<std::size_t>(r) * GridColumns;
            // NaN stays NaN through this step, so the callback can still recognise cells without
            // data.
            for (int c = 0; c < GridColumns; ++c) values[c] = values[c] * grid.scale + grid.offset;
            row(first + r, values);
        }
    }
}

}  // namespace quorvel
