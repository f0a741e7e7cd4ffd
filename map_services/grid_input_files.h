#pragma once

#include <gdal.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel {

// GDAL's block cache, which also bounds the blocks an input may have: reading a block
// holds it whole in memory, and so does decompressing it.
inline constexpr std::int64_t BlockCacheBytes = std::int64_t{64} << 20;

// Checks everything behind an open dataset before any of its cells is read, and returns
// the local files it reads. Each file GDAL lists for it and, for a VRT, for each of its
// sources in turn (GDAL opens some of them only on the first read) must pass
// fileProblem(); the cells of a raw layout (ENVI, EHdr and other raw formats, a VRT's raw
// bands, an uncompressed GeoTIFF) must lie inside their file, since GDAL reads the
// missing part of a cut one as zeros; and no dataset on the way may have blocks larger
// than BlockCacheBytes. Throws ImportError naming input and, for a file behind it, that
// file.
std::vector<std::filesystem::path> checkFilesBehind(GDALDatasetH dataset, const std::string& input);

}  // namespace quorvel
