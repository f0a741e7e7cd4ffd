#include "prepared_grid.h"

#include "grid_levels.h"
#include "height_units.h"
#include "side_by_side.h"
#include "tiff_complaints.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

// The tags GDAL and GeoTIFF add, which libtiff reads as fields it does not know.
constexpr ttag_t ModelPixelScaleTag = 33550, ModelTiepointTag = 33922, ModelTransformationTag = 34264,
                 GeoKeyDirectoryTag = 34735, GdalMetadataTag = 42112, GdalNoDataTag = 42113;
// The geo keys that say where the cells lie, and the values a prepared grid has.
constexpr unsigned ModelTypeKey = 1024, RasterTypeKey = 1025, GeographicTypeKey = 2048;
constexpr unsigned GeographicModel = 2, PixelIsPoint = 2, Wgs84 = 4326;
// As GDAL's reader, which refuses a grid this large without overviews with its message.
constexpr int LargestGridWithoutOverviews = 16384;

using Tiff = std::unique_ptr<TIFF, void (*)(TIFF*)>;

Tiff openTiff(const std::filesystem::path& path, const TiffComplaints& complaints) {
    // The tiles' offsets on demand: a level of a large grid has hundreds of thousands.
    return {TIFFOpenExt(path.c_str(), "rOm", complaints.options()), TIFFClose};
}

// A field libtiff read without knowing it: its values, however many.
template <class T>
std::vector<T> unknownField(TIFF* t, ttag_t tag) {
    const TIFFField* field = TIFFFindField(t, tag, TIFF_ANY);
    if (!field || !TIFFFieldPassCount(field)) return {};
    void* data = nullptr;
    std::uint32_t count = 0;
    if (TIFFFieldSetGetCountSize(field) == 2) {
        std::uint16_t shortCount = 0;
        if (!TIFFGetField(t, tag, &shortCount, &data)) return {};
        count = shortCount;
    } else if (!TIFFGetField(t, tag, &count, &data)) {
        return {};
    }
    if (!data || TIFFFieldSetGetSize(field) != sizeof(T)) return {};
    const T* values = static_cast<const T*>(data);
    return std::vector<T>(values, values + count);
}

std::optional<std::string> unknownText(TIFF* t, ttag_t tag) {
    const TIFFField* field = TIFFFindField(t, tag, TIFF_ANY);
    if (!field) return std::nullopt;
    if (!TIFFFieldPassCount(field)) {
        const char* text = nullptr;
        if (!TIFFGetField(t, tag, &text) || !text) return std::nullopt;
        return std::string(text);
    }
    const std::vector<char> text = unknownField<char>(t, tag);
    if (text.empty()) return std::nullopt;
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

// One band of 16-bit signed heights in tiles, with a codec this libtiff has.
bool plainTiledHeights(TIFF* t) {
    std::uint16_t samples = 0, bits = 0, format = SAMPLEFORMAT_UINT, compression = 0;
    return TIFFIsTiled(t) && TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples) && samples == 1 &&
           TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 16 &&
           TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format) && format == SAMPLEFORMAT_INT &&
           TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression) && TIFFIsCODECConfigured(compression);
}

struct LevelFile {
    tdir_t directory;
    int width, height;
    int tileWidth, tileHeight;
};

class PreparedGrid final : public GridSource {
public:
    PreparedGrid(std::filesystem::path path, std::vector<LevelFile> files, std::vector<GridShape> shapes,
                 std::optional<std::int16_t> noData)
        : path_(std::move(path)), files_(std::move(files)), shapes_(std::move(shapes)), noData_(noData) {}

    const std::filesystem::path& path() const override { return path_; }
    const std::vector<GridShape>& levels() const override { return shapes_; }
    std::optional<std::int16_t> noData() const override { return noData_; }
    void readBlockInto(int level, int firstRow, int rows, int firstColumn, int columns,
                       std::int16_t* into) const override;

private:
    // A part of one tile that goes into the block.
    struct Piece {
        int tileColumn, tileRow;
        int fromColumn, toColumn;  // the level's columns, [from, to)
        std::int16_t* at;          // where the tile's column fromColumn of the block's first row goes
    };
    void readPieces(const LevelFile& file, const std::vector<Piece>& pieces, int top, int bottom,
                    int lineValues) const;

    std::filesystem::path path_;
    std::vector<LevelFile> files_;
    std::vector<GridShape> shapes_;
    std::optional<std::int16_t> noData_;
};

void PreparedGrid::readBlockInto(int level, int firstRow, int rows, int firstColumn, int columns,
                                 std::int16_t* block) const {
    if (level < 0 || level >= static_cast<int>(files_.size()))
        throw std::runtime_error(path_.string() + ": it has no level " + std::to_string(level));
    if (rows < 0 || columns < 0)
        throw std::runtime_error(path_.string() + ": a block of " + std::to_string(columns) + " x " +
                                 std::to_string(rows) + " cells");
    const LevelFile& file = files_[static_cast<std::size_t>(level)];
    const GridShape& shape = shapes_[static_cast<std::size_t>(level)];
    // What lies beyond the grid is no data; the rest the tiles give, on the threads that
    // read them.
    const std::int16_t missing = noData_.value_or(MissingHeight);
    const int top = std::clamp(firstRow, 0, file.height);
    const int bottom = static_cast<int>(std::clamp<long long>(static_cast<long long>(firstRow) + rows, top, file.height));
    std::fill(block, block + static_cast<std::ptrdiff_t>(top - firstRow) * columns, missing);
    std::fill(block + static_cast<std::ptrdiff_t>(bottom - firstRow) * columns,
              block + static_cast<std::ptrdiff_t>(rows) * columns, missing);
    if (top >= bottom || columns == 0) return;
    std::int16_t* firstLine = block + static_cast<std::ptrdiff_t>(top - firstRow) * columns;

    // The block's columns in runs of the level's columns, round the globe on a grid that
    // wraps, then each run in the tiles it crosses.
    std::vector<Piece> pieces;
    const auto addRun = [&](int from, int count, std::int16_t* at) {
        for (int c = from; c < from + count;) {
            const int tileColumn = c / file.tileWidth;
            const int end = std::min(from + count, (tileColumn + 1) * file.tileWidth);
            for (int tileRow = top / file.tileHeight; tileRow * file.tileHeight < bottom; ++tileRow)
                pieces.push_back({tileColumn, tileRow, c, end, at + (c - from)});
            c = end;
        }
    };
    if (!shape.wraps) {
        const long long left = std::clamp<long long>(firstColumn, 0, file.width);
        const long long right = std::clamp<long long>(static_cast<long long>(firstColumn) + columns, left, file.width);
        for (int r = top; r < bottom; ++r) {
            std::int16_t* line = firstLine + static_cast<std::ptrdiff_t>(r - top) * columns;
            std::fill(line, line + (left - firstColumn), missing);
            std::fill(line + (right - firstColumn), line + columns, missing);
        }
        if (left < right)
            addRun(static_cast<int>(left), static_cast<int>(right - left), firstLine + (left - firstColumn));
    } else {
        const int around = shape.columns;
        int column = static_cast<int>(((static_cast<long long>(firstColumn) % around) + around) % around);
        for (int done = 0; done < columns;) {
            const int count = std::min(columns - done, around - column);
            addRun(column, count, firstLine + done);
            done += count;
            column = 0;
        }
    }
    readPieces(file, pieces, top, bottom, columns);
}

// The pieces side by side, each thread with a handle of its own (a handle is not for two
// threads at once), each tile read once by the thread that takes it.
void PreparedGrid::readPieces(const LevelFile& file, const std::vector<Piece>& pieces, int top, int bottom,
                              int lineValues) const {
    // What one thread reads with: its own handle of the file, and a tile.
    struct Reader {
        TiffComplaints complaints;
        Tiff tiff{nullptr, TIFFClose};
        std::vector<std::int16_t> tile;
        std::optional<std::pair<int, int>> held;  // the tile it holds, by column and row
        std::string said() const { return complaints.firstError().empty() ? "" : ": " + complaints.firstError(); }
    };
    sideBySide(
        pieces.size(),
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), std::max<std::size_t>(1, pieces.size() / 2)),
        [&] {
            auto reader = std::make_unique<Reader>();
            reader->tiff = openTiff(path_, reader->complaints);
            if (!reader->tiff || !TIFFSetDirectory(reader->tiff.get(), file.directory))
                throw std::runtime_error(path_.string() + ": cannot open it again to read it" + reader->said());
            reader->tile.resize(static_cast<std::size_t>(file.tileWidth) * static_cast<std::size_t>(file.tileHeight));
            return reader;
        },
        [&](const std::unique_ptr<Reader>& reader, std::size_t i) {
            const Piece& piece = pieces[i];
            if (reader->held != std::pair{piece.tileColumn, piece.tileRow}) {
                reader->held.reset();
                TIFF* t = reader->tiff.get();
                const ttile_t index = TIFFComputeTile(t, static_cast<std::uint32_t>(piece.tileColumn * file.tileWidth),
                                                      static_cast<std::uint32_t>(piece.tileRow * file.tileHeight), 0, 0);
                if (TIFFReadEncodedTile(t, index, reader->tile.data(),
                                        static_cast<tmsize_t>(reader->tile.size() * sizeof(std::int16_t))) < 0)
                    throw std::runtime_error(path_.string() + ": cannot read its tile " + std::to_string(index) +
                                             reader->said());
                reader->held = {piece.tileColumn, piece.tileRow};
            }
            const int firstRow = std::max(top, piece.tileRow * file.tileHeight);
            const int lastRow = std::min(bottom, (piece.tileRow + 1) * file.tileHeight);
            const int x = piece.fromColumn - piece.tileColumn * file.tileWidth;
            const auto count = static_cast<std::size_t>(piece.toColumn - piece.fromColumn);
            for (int r = firstRow; r < lastRow; ++r)
                std::memcpy(piece.at + static_cast<std::ptrdiff_t>(r - top) * lineValues,
                            reader->tile.data() +
                                static_cast<std::ptrdiff_t>(r - piece.tileRow * file.tileHeight) * file.tileWidth + x,
                            count * sizeof(std::int16_t));
        });
}

// Where the first level lies, as GDAL reads it: the tie point and the pixel's size, the
// corner moved half a cell out for a grid whose values are its points. None for a file
// that places its cells otherwise (a transformation, a rotation, south up).
std::optional<std::array<double, 6>> geoTransformOf(TIFF* t, bool point) {
    if (!unknownField<double>(t, ModelTransformationTag).empty()) return std::nullopt;
    const std::vector<double> scale = unknownField<double>(t, ModelPixelScaleTag);
    const std::vector<double> tie = unknownField<double>(t, ModelTiepointTag);
    if (scale.size() < 2 || tie.size() != 6 || !(scale[0] > 0) || !(scale[1] > 0)) return std::nullopt;
    std::array<double, 6> gt{tie[3] - tie[0] * scale[0], scale[0], 0, tie[4] + tie[1] * scale[1], 0, -scale[1]};
    if (point) {
        gt[0] -= scale[0] / 2;
        gt[3] += scale[1] / 2;
    }
    return gt;
}

}  // namespace

std::shared_ptr<const GridSource> openPreparedGrid(const std::filesystem::path& path) {
    TiffComplaints complaints;
    const Tiff tiff = openTiff(path, complaints);
    if (!tiff) return nullptr;
    TIFF* t = tiff.get();
    if (!plainTiledHeights(t)) return nullptr;

    // In longitudes and latitudes on WGS 84, nothing else said of the heights.
    const std::vector<std::uint16_t> keys = unknownField<std::uint16_t>(t, GeoKeyDirectoryTag);
    if (keys.size() < 4 || keys.size() < 4 + 4 * static_cast<std::size_t>(keys[3])) return nullptr;
    std::optional<unsigned> model, raster, geographic;
    for (std::size_t k = 4; k + 3 < 4 + 4 * static_cast<std::size_t>(keys[3]); k += 4) {
        if (keys[k + 1] != 0 || keys[k + 2] != 1) continue;  // a value kept elsewhere: not one of these
        if (keys[k] == ModelTypeKey) model = keys[k + 3];
        if (keys[k] == RasterTypeKey) raster = keys[k + 3];
        if (keys[k] == GeographicTypeKey) geographic = keys[k + 3];
    }
    if (model != GeographicModel || geographic != Wgs84) return nullptr;
    if (const auto metadata = unknownText(t, GdalMetadataTag)) {
        for (const char* role : {"role=\"scale\"", "role=\"offset\""})
            if (metadata->find(role) != std::string::npos) return nullptr;
        // Heights in metres, as a prepared grid says they are; any other unit is GDAL's
        // reader's to convert.
        const std::string unit = "role=\"unittype\">";
        if (const auto at = metadata->find(unit); at != std::string::npos) {
            const auto from = at + unit.size();
            const std::string name = metadata->substr(from, metadata->find('<', from) - from);
            if (metresPerUnit(name.c_str()) != 1.0) return nullptr;
        }
    }
    std::optional<std::int16_t> noData;
    if (const auto text = unknownText(t, GdalNoDataTag)) {
        char* end = nullptr;
        const double value = std::strtod(text->c_str(), &end);
        if (end == text->c_str() || value != std::floor(value) || value < INT16_MIN || value > INT16_MAX)
            return nullptr;
        noData = static_cast<std::int16_t>(value);
    }
    const bool point = raster == PixelIsPoint;
    const auto gt = geoTransformOf(t, point);
    if (!gt) return nullptr;

    // The levels: the first directory and its reduced-resolution ones, coarser and
    // coarser as GDAL orders them. A mask, or a level of another kind, is GDAL's to read.
    std::vector<LevelFile> files;
    do {
        std::uint32_t subfile = 0, width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        TIFFGetFieldDefaulted(t, TIFFTAG_SUBFILETYPE, &subfile);
        if (subfile & FILETYPE_MASK) return nullptr;
        if (!files.empty() && !(subfile & FILETYPE_REDUCEDIMAGE)) continue;
        if (!plainTiledHeights(t) || !TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) ||
            !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height) || !TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileWidth) ||
            !TIFFGetField(t, TIFFTAG_TILELENGTH, &tileHeight) || width == 0 || height == 0 || width > INT32_MAX ||
            height > INT32_MAX || tileWidth == 0 || tileHeight == 0)
            return nullptr;
        files.push_back({TIFFCurrentDirectory(t), static_cast<int>(width), static_cast<int>(height),
                         static_cast<int>(tileWidth), static_cast<int>(tileHeight)});
    } while (TIFFReadDirectory(t));
    if (!complaints.firstError().empty()) return nullptr;
    if (files.size() == 1 && (files[0].width > LargestGridWithoutOverviews || files[0].height > LargestGridWithoutOverviews))
        return nullptr;
    std::stable_sort(files.begin() + 1, files.end(), [](const LevelFile& a, const LevelFile& b) { return a.width > b.width; });

    std::vector<LevelSize> sizes;
    for (const LevelFile& file : files) sizes.push_back({file.width, file.height});
    try {
        const double corner[6] = {(*gt)[0], (*gt)[1], (*gt)[2], (*gt)[3], (*gt)[4], (*gt)[5]};
        return std::make_shared<PreparedGrid>(path, std::move(files),
                                              gridLevelShapes(corner, point ? GridRegistration::GridLines
                                                                            : GridRegistration::CellCentred,
                                                              sizes),
                                              noData);
    } catch (const std::invalid_argument&) {
        return nullptr;  // GDAL's reader says why
    }
}

}  // namespace quorvel
