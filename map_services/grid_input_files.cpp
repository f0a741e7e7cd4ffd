/*
 * Walks from an open GDAL dataset through the files and sources it draws on, and throws
 * ImportError at the first that cannot be read properly. Each dataset has its listed files, raw
 * layout and block sizes checked; a VRT's description is then searched for sources, which are
 * opened and walked the same way, one level deeper. The walk shares one set of source names, so
 * that none is opened twice, and one list of the files GDAL reported, which the caller gets back.
 */
#include "grid_input_files.h"

#include "grid_input_error.h"
#include "grid_input_file.h"
#include "grid_input_guard.h"
#include "grid_input_messages.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_minixml.h>
#include <cpl_string.h>
#include <gdal_priv.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The input itself is at depth 0, so a source named by a dataset at depth 16 is refused.
constexpr int NestingLimit = 16;

// Rounds up: 1048577 bytes read as 2 MiB, not 1.
std::string mebibytes(std::int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

// Accepts null, which visit passes as the parent of the top node, and ignores case.
bool named(const CPLXMLNode* node, const char* name) {
    return node && node->eType == CXT_Element && EQUAL(node->pszValue, name);
}

// A source named relative to the VRT's folder: a file, or the file inside a subdataset
// name such as NETCDF:"grid.nc":z or NETCDF:grid.nc:z.
std::string beside(const std::string& folder, const std::string& source) {
    if (folder.empty() || source.empty()) return source;
    static const std::regex subdataset(R"(^([A-Za-z0-9_]+):("?)([^":]+)("?)(:.*)?$)");
    std::smatch parts;
    // A file whose own name looks like a subdataset's is preferred if it exists. Otherwise only
    // the file part is moved: with the folder /data, NETCDF:"grid.nc":z becomes
    // NETCDF:"/data/grid.nc":z, its quotes and variable kept.
    if (std::regex_match(source, parts, subdataset) && !fs::exists(CPLProjectRelativeFilename(folder.c_str(), source.c_str())))
        return parts[1].str() + ":" + parts[2].str() + CPLProjectRelativeFilename(folder.c_str(), parts[3].str().c_str()) +
               parts[4].str() + parts[5].str();
    return CPLProjectRelativeFilename(folder.c_str(), source.c_str());
}

// One step of the walk: a dataset, and how to name it in a refusal.
class FilesBehind {
public:
    explicit FilesBehind(const std::string& input) : input_(input) {}

    // The dataset's own files and layout come first, so that no source of a VRT is opened before
    // the VRT itself has passed.
    void dataset(GDALDatasetH dataset, const std::string& name, int depth) {
        listedFiles(dataset);
        rawLayout(dataset);
        blocks(dataset, name);
        const GDALDriverH driver = GDALGetDatasetDriver(dataset);
        if (driver && EQUAL(GDALGetDriverShortName(driver), "VRT")) vrtSources(dataset, name, depth);
    }

    // Callable only on a walk that is given up, as it moves the list out.
    std::vector<std::filesystem::path> files() && { return std::move(files_); }

private:
    [[noreturn]] void refuse(const std::string& file, const std::string& problem) const {
        throw ImportError(input_, problemOfFileBehind(input_, file, problem));
    }

    void listedFiles(GDALDatasetH dataset) {
        char** list = GDALGetFileList(dataset);
        for (int i = 0; list && list[i]; ++i) {
            const auto file = fileOfDatasetName(list[i]);
            if (file.empty()) continue;
            files_.push_back(file);
            if (auto problem = fileProblem(file)) {
                // refuse throws, so the list has to be freed first; problem is a copy and outlives
                // it.
                CSLDestroy(list);
                refuse(file.string(), *problem);
            }
        }
        CSLDestroy(list);
    }

    // The cells lie between offset + the negative and offset + the positive steps over
    // each dimension; the last one's bytes end the layout.
    void checkRawExtent(const std::string& file, std::int64_t offset, std::int64_t pixel, std::int64_t line,
                        std::int64_t band, std::int64_t width, std::int64_t height, std::int64_t bands,
                        std::int64_t cellBytes) const {
        // Rows stored bottom up have a negative line step. With 10 x 10 cells of one byte, an
        // offset of 90, a pixel step of 1 and a line step of -10, the pixels move last to 99 and
        // the lines move first to 0, so the file must hold 100 bytes.
        std::int64_t first = offset, last = offset, end = 0;
        bool beyond = false;  // past any file
        for (const auto& [step, count] : {std::pair{pixel, width}, std::pair{line, height}, std::pair{band, bands}}) {
            std::int64_t span = 0;
            // The built-ins return true on overflow, so a layout with absurd steps is refused
            // instead of wrapping round to a small number that would fit.
            beyond |= __builtin_mul_overflow(step, count - 1, &span);
            std::int64_t& edge = span < 0 ? first : last;
            beyond |= __builtin_add_overflow(edge, span, &edge);
        }
        beyond |= __builtin_add_overflow(last, cellBytes, &end);
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return;  // what cannot be found, GDAL reports
        if (beyond || first < 0 || end > info.st_size)
            refuse(file, "it is cut short: its cells run to byte " +
                             (beyond ? std::string("beyond any file") : std::to_string(end)) + ", the file has " +
                             std::to_string(info.st_size) + " bytes");
    }

    void rawLayout(GDALDatasetH dataset) const {
        GDALDataset::RawBinaryLayout layout;
        // GetRawBinaryLayout answers false for a dataset that is not plain raw cells, and then
        // there is no extent to compare.
        if (GDALGetRasterCount(dataset) == 0 || !GDALDataset::FromHandle(dataset)->GetRawBinaryLayout(layout)) return;
        checkRawExtent(layout.osRawFilename, static_cast<std::int64_t>(layout.nImageOffset), layout.nPixelOffset,
                       layout.nLineOffset, layout.nBandOffset, GDALGetRasterXSize(dataset),
                       GDALGetRasterYSize(dataset), GDALGetRasterCount(dataset),
                       GDALGetDataTypeSizeBytes(layout.eDataType));
    }

    void blocks(GDALDatasetH dataset, const std::string& name) const {
        const int bands = GDALGetRasterCount(dataset);
        const char* interleave = GDALGetMetadataItem(dataset, "INTERLEAVE", "IMAGE_STRUCTURE");
        // Pixel-interleaved bands are read together: one block holds every band's cells.
        const std::int64_t together = interleave && EQUAL(interleave, "PIXEL") ? bands : 1;
        for (int b = 1; b <= bands; ++b) {
            GDALRasterBandH band = GDALGetRasterBand(dataset, b);
            int width = 0, height = 0;
            GDALGetBlockSize(band, &width, &height);
            // Widening the first factor makes the whole product 64-bit. Three pixel-interleaved
            // Float32 bands in blocks of 1000 x 1000 come to 12000000 bytes.
            const std::int64_t bytes = std::int64_t{width} * height *
                                       GDALGetDataTypeSizeBytes(GDALGetRasterDataType(band)) * together;
            // A block of exactly the cache's size still passes.
            if (bytes > BlockCacheBytes)
                refuse(name, "it is stored in blocks of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " cells, " + mebibytes(bytes) + " each, more than the " + mebibytes(BlockCacheBytes) +
                                 " the import reads at a time; rewrite it in tiles first, such as with "
                                 "gdal_translate -co TILED=YES");
        }
    }

    // A VRT's sources are named in its description; GDAL lists only those that are
    // plain files, and opens some only when a cell is first read.
    void vrtSources(GDALDatasetH dataset, const std::string& name, int depth) {
        // The metadata belongs to the dataset and is not freed here; the tree parsed from it is
        // ours and is destroyed on both ways out.
        char** xml = GDALGetMetadata(dataset, "xml:VRT");
        if (!xml || !xml[0]) return;
        CPLXMLNode* tree = CPLParseXMLString(xml[0]);
        if (!tree) return;
        // Copied into a string at once, because CPLGetPath answers from a buffer that later CPL
        // calls reuse.
        const std::string folder = CPLGetPath(GDALGetDescription(dataset));
        try {
            visit(tree, nullptr, nullptr, folder, name, depth);
        } catch (...) {
            CPLDestroyXMLNode(tree);
            throw;
        }
        CPLDestroyXMLNode(tree);
    }

    // Goes through siblings in the loop and through children by recursion. vrt is the nearest
    // enclosing VRTDataset, whose size rawBand needs; a nested one takes its place for its own
    // children.
    void visit(const CPLXMLNode* node, const CPLXMLNode* parent, const CPLXMLNode* vrt, const std::string& folder,
               const std::string& name, int depth) {
        for (; node; node = node->psNext) {
            if (node->eType != CXT_Element) continue;
            const CPLXMLNode* root = named(node, "VRTDataset") ? node : vrt;
            if (named(node, "SourceFilename")) source(node, parent, root, folder, name, depth);
            else visit(node->psChild, node, root, folder, name, depth);
        }
    }

    void source(const CPLXMLNode* node, const CPLXMLNode* parent, const CPLXMLNode* vrt, const std::string& folder,
                const std::string& name, int depth) {
        std::string source = CPLGetXMLValue(node, "", "");
        if (CPLTestBool(CPLGetXMLValue(node, "relativeToVRT", "0"))) source = beside(folder, source);
        // A raw band's file is bare cells with no header for GDAL to open, so its size is checked
        // by arithmetic alone.
        if (named(parent, "VRTRasterBand") && EQUAL(CPLGetXMLValue(parent, "subClass", ""), "VRTRawRasterBand")) {
            rawBand(parent, vrt, source);
            return;
        }
        // The name is noted before the source is opened, so VRTs that name each other in a circle
        // end here. Names are compared as text: one file spelt two ways is walked twice.
        if (source.empty() || !seen_.insert(source).second) return;
        if (depth >= NestingLimit) refuse(name, "its sources nest more than " + std::to_string(NestingLimit) + " deep");
        resetGdalMessages();
        GDALDatasetH opened =
            GDALOpenEx(source.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr);
        if (!opened) {
            // The guard's refusal names the very file at fault, so it goes before GDAL's general
            // message.
            if (auto refusal = takeGuardRefusal()) refuse(refusal->file, refusal->problem);
            refuse(source, "GDAL cannot read it: " + gdalFailure("not a grid it knows"));
        }
        // The source is closed whether its walk ends or throws, since the handle has no owner of
        // its own.
        try {
            dataset(opened, source, depth + 1);
        } catch (...) {
            GDALClose(opened);
            throw;
        }
        GDALClose(opened);
    }

    void rawBand(const CPLXMLNode* band, const CPLXMLNode* vrt, const std::string& file) const {
        const GDALDataType type = GDALGetDataTypeByName(CPLGetXMLValue(band, "dataType", "Byte"));
        const std::int64_t cell = GDALGetDataTypeSizeBytes(type);
        const std::int64_t width = std::atoll(CPLGetXMLValue(vrt, "rasterXSize", "0"));
        const std::int64_t height = std::atoll(CPLGetXMLValue(vrt, "rasterYSize", "0"));
        // Steps left out mean tightly packed cells. An Int16 band of 100 x 50 gets a pixel step of
        // 2 and a line step of 200, so its cells end at 198 + 9800 + 2 = 10000 bytes.
        const std::int64_t pixel = std::atoll(CPLGetXMLValue(band, "PixelOffset", std::to_string(cell).c_str()));
        const std::int64_t line =
            std::atoll(CPLGetXMLValue(band, "LineOffset", std::to_string(pixel * width).c_str()));
        const std::int64_t offset = std::atoll(CPLGetXMLValue(band, "ImageOffset", "0"));
        // An unknown data type has size 0, and a missing raster size reads as 0; either skips the
        // check. The band counts as one, with no step between bands.
        if (width > 0 && height > 0 && cell > 0) checkRawExtent(file, offset, pixel, line, 0, width, height, 1, cell);
    }

    // A reference, so the caller's string must outlive the walk.
    const std::string& input_;
    std::set<std::string> seen_;
    std::vector<std::filesystem::path> files_;
};

}  // namespace

std::vector<std::filesystem::path> checkFilesBehind(GDALDatasetH dataset, const std::string& input) {
    FilesBehind walk(input);
    walk.dataset(dataset, input, 0);
    return std::move(walk).files();
}

}  // namespace quorvel
