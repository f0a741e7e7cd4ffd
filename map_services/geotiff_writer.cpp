/*
 * Colours and compresses a picture strip by strip on worker threads, and lets libtiff lay the
 * finished strips out as a TIFF held in memory. Each worker fills its own pixel buffer and leaves
 * a compressed strip in a slot, from which the pipeline's second callback passes it to libtiff.
 * The georeferencing tags are set after the pixels, then the directory is written and the handle
 * closed, and only then do the bytes go to the sink. A failed allocation inside the memory
 * callbacks is kept as a flag in the shared MemoryFile, since an exception must not pass through
 * libtiff's C code; the writer throws it later.
 */
#include "geotiff_writer.h"

#include "band_pipeline.h"
#include "tiff_complaints.h"

#include <libdeflate.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace quorvel {
namespace {

// The GeoTIFF tags, which libtiff knows only once told.
constexpr ttag_t ModelPixelScaleTag = 33550, ModelTiepointTag = 33922, GeoKeyDirectoryTag = 34735,
                 GeoDoubleParamsTag = 34736, GeoAsciiParamsTag = 34737;
// Writable arrays rather than literals, because TIFFFieldInfo holds its name as a plain char
// pointer.
char PixelScaleName[] = "ModelPixelScaleTag", TiepointName[] = "ModelTiepointTag",
     KeyDirectoryName[] = "GeoKeyDirectoryTag", DoubleParamsName[] = "GeoDoubleParamsTag",
     AsciiParamsName[] = "GeoAsciiParamsTag";
// The last number before each name says whether TIFFSetField takes a count ahead of the data. The
// numeric tags do, as an int, which is why the calls below cast their sizes; the text tag takes
// its string alone and ends at the null.
const TIFFFieldInfo GeoTiffFields[] = {
    {ModelPixelScaleTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, PixelScaleName},
    {ModelTiepointTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, TiepointName},
    {GeoKeyDirectoryTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_SHORT, FIELD_CUSTOM, 1, 1, KeyDirectoryName},
    {GeoDoubleParamsTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, DoubleParamsName},
    {GeoAsciiParamsTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0, AsciiParamsName},
};

// The fourth sample of a pixel: its opacity, the colour not multiplied by it.
const std::uint16_t UnassociatedAlpha = EXTRASAMPLE_UNASSALPHA;

// The file, made in memory: libtiff writes its directory last and then goes back to
// point to it from the header.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie past the end of bytes after a seek: a read there gives nothing, and a write grows
    // the file and leaves zeros in the gap.
    std::size_t at = 0;
    bool outOfMemory = false;
};

MemoryFile& fileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t readMemory(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    if (size <= 0 || file.at >= file.bytes.size()) return 0;
    const std::size_t count = std::min(static_cast<std::size_t>(size), file.bytes.size() - file.at);
    std::memcpy(data, file.bytes.data() + file.at, count);
    file.at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeMemory(thandle_t handle, void* data, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    if (size <= 0) return 0;
    const auto count = static_cast<std::size_t>(size);
    try {
        // The min keeps the subtraction from wrapping when the position is past the end. With 100
        // bytes and the position at 90, a write of 20 finds 10 left and grows the file to 110,
        // while a write of 8 overwrites in place.
        if (file.bytes.size() - std::min(file.at, file.bytes.size()) < count) file.bytes.resize(file.at + count);
    } catch (const std::bad_alloc&) {
        file.outOfMemory = true;  // libtiff sees a short write; the writer says why
        return 0;
    }
    std::memcpy(file.bytes.data() + file.at, data, count);
    file.at += count;
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = fileOf(handle);
    // Offsets are unsigned, so a step backwards arrives as a huge number; the sum wraps round to
    // the right position.
    const toff_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.at : file.bytes.size();
    file.at = static_cast<std::size_t>(from + offset);
    return file.at;
}

// The MemoryFile belongs to writeGeoTiff and outlives the handle, so closing has nothing to
// release.
int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return fileOf(handle).bytes.size(); }
// Zero tells libtiff that the file cannot be mapped, which leaves it the read and seek callbacks.
int noMapping(thandle_t, void**, toff_t*) { return 0; }
void noUnmapping(thandle_t, void*, toff_t) {}

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const noexcept { libdeflate_free_compressor(compressor); }
};

// A worker's rows and its compressor, kept from strip to strip.
struct Worker {
    Worker(const PictureRows& rows, int level)
        : colourer(rows, PixelFormat::Rgba32), compressor(libdeflate_alloc_compressor(level)) {
        // writeGeoTiff has checked the level before any worker is made, so null here means that
        // memory ran out.
        if (!compressor) throw std::bad_alloc();
    }
    RowColourer colourer;
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    std::vector<std::uint8_t> pixels;
};

// A compressed strip waiting in a pipeline slot. The buffer has room for the worst case; only its
// first size bytes are the stream.
struct Strip {
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
};

void checkPlace(const GeoTiffPlace& place) {
    const auto& t = place.geoTransform;
    if (t[2] != 0.0 || t[4] != 0.0)
        throw std::invalid_argument("a GeoTIFF's pixel scale holds no rotation");
    // Negated comparisons, so that a NaN width or height is refused as well.
    if (!(t[1] > 0.0) || !(t[5] < 0.0))
        throw std::invalid_argument("a GeoTIFF's pixels lie from west to east and from north to south here");
    if (!place.keys) throw std::invalid_argument("a GeoTIFF needs its coordinate system's keys");
}

}  // namespace

void writeGeoTiff(const PictureRows& rows, const GeoTiffPlace& place, const ByteSink& out,
                  const PictureWriting& writing, const GeoTiffCompression& compression) {
    checkPictureRows(rows);
    checkPlace(place);
    if (compression.level < 1 || compression.level > 12 || compression.stripRows < 1)
        throw std::invalid_argument("no GeoTIFF is compressed at level " + std::to_string(compression.level) +
                                    " in strips of " + std::to_string(compression.stripRows) + " rows");
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * bytesPerPixel(PixelFormat::Rgba32);
    // A picture of 100 rows at 32 rows a strip ends in a strip of 4; one of 20 rows gets a single
    // strip of 20.
    const RowBands strips{rows.height, std::min(compression.stripRows, rows.height)};
    // The product is of uncompressed bytes. At 4 bytes a pixel and 32 rows a strip, the widest
    // picture let through has 33554431 pixels a row.
    if (rowBytes * static_cast<std::size_t>(strips.rowsPerBand) > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("a strip of " + std::to_string(strips.rowsPerBand) + " rows of " +
                                    std::to_string(rows.width) + " pixels is too large for a GeoTIFF");

    // The file and the complaints are declared before the handle so that they are destroyed after
    // it: when an exception unwinds this function, TIFFClose may still write through the
    // callbacks.
    MemoryFile file;
    const TiffComplaints complaints;
    // Returns the error for the caller to throw, except when the memory ran out: then it throws
    // bad_alloc itself, so that a short write is not reported as libtiff's trouble.
    auto failed = [&](const std::string& what) {
        if (file.outOfMemory) throw std::bad_alloc();
        return std::runtime_error(what + (complaints.firstError().empty() ? "" : ": " + complaints.firstError()));
    };
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
        TIFFClientOpenExt("GeoTIFF", "w", &file, readMemory, writeMemory, seekMemory, closeMemory, sizeOfMemory,
                          noMapping, noUnmapping, complaints.options()),
        TIFFClose);
    if (!tiff) throw failed("cannot start a GeoTIFF");
    TIFF* t = tiff.get();
    // The order matters twice: the GeoTIFF tags must be registered before they are set, and the
    // predictor tag exists only once the Deflate compression is chosen. TIFFMergeFieldInfo reports
    // success as 0, TIFFSetField as nonzero.
    const bool described =
        TIFFMergeFieldInfo(t, GeoTiffFields, std::size(GeoTiffFields)) == 0 &&
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rows.width)) &&
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows.height)) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4) &&
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &UnassociatedAlpha) &&
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_NONE) &&
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(strips.rowsPerBand));
    if (!described) throw failed("cannot describe the GeoTIFF's pixels");

    const BandPipeline pipeline(strips.count(), writing.threads);
    std::vector<Strip> stripSlots(pipeline.slotCount());
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(pipeline.threads()));
    for (int i = 0; i < pipeline.threads(); ++i) workers.emplace_back(rows, compression.level);
    // The first callback touches only its own worker and slot, which spares it any lock; the TIFF
    // handle is used by the second alone.
    pipeline.run(
        [&](int strip, int slot, int worker) {
            Worker& w = workers[static_cast<std::size_t>(worker)];
            const int first = strips.firstRow(strip), end = strips.endRow(strip);
            const std::size_t size = static_cast<std::size_t>(end - first) * rowBytes;
            w.pixels.resize(size);
            for (int y = first; y < end; ++y)
                w.colourer.colour(y, w.pixels.data() + static_cast<std::size_t>(y - first) * rowBytes);
            Strip& s = stripSlots[static_cast<std::size_t>(slot)];
            // The bound covers the worst case for this size, so a result of 0 is a true failure
            // and not a buffer that was too short.
            s.bytes.resize(libdeflate_zlib_compress_bound(w.compressor.get(), size));
            s.size = libdeflate_zlib_compress(w.compressor.get(), w.pixels.data(), size, s.bytes.data(), s.bytes.size());
            if (s.size == 0) throw std::runtime_error("libdeflate cannot compress a strip of the GeoTIFF");
        },
        [&](int strip, int slot) {
            Strip& s = stripSlots[static_cast<std::size_t>(slot)];
            // Written raw because the slot already holds a complete zlib stream, as the
            // compression tag promises; the ordinary strip call would compress it again.
            if (TIFFWriteRawStrip(t, static_cast<std::uint32_t>(strip), s.bytes.data(), static_cast<tmsize_t>(s.size)) !=
                static_cast<tmsize_t>(s.size))
                throw failed("cannot write the GeoTIFF's pixels");
        },
        BandPipeline::Reported::LowestBand, writing.running);

    const GeoTiffKeys keys = place.keys();
    const auto& g = place.geoTransform;
    // The scale is positive in both directions, hence the sign change, and the tiepoint pins pixel
    // (0, 0) to the top-left corner. A geotransform of {-180, 0.5, 0, 90, 0, -0.5} gives the scale
    // 0.5, 0.5, 0 and the tiepoint 0, 0, 0, -180, 90, 0.
    const double scale[3] = {g[1], -g[5], 0.0};
    const double tiepoint[6] = {0.0, 0.0, 0.0, g[0], g[3], 0.0};
    // The directory opens with a header of four numbers and has four more for each key, so seven
    // keys make 32.
    if (keys.directory.size() < 4 || keys.directory.size() > std::numeric_limits<std::uint16_t>::max())
        throw std::invalid_argument("GeoTIFF keys need a directory");
    bool placed = TIFFSetField(t, ModelPixelScaleTag, 3, scale) && TIFFSetField(t, ModelTiepointTag, 6, tiepoint) &&
                  TIFFSetField(t, GeoKeyDirectoryTag, static_cast<int>(keys.directory.size()), keys.directory.data());
    if (placed && !keys.doubles.empty())
        placed = TIFFSetField(t, GeoDoubleParamsTag, static_cast<int>(keys.doubles.size()), keys.doubles.data());
    if (placed && !keys.ascii.empty()) placed = TIFFSetField(t, GeoAsciiParamsTag, keys.ascii.c_str());
    if (!placed) throw failed("cannot place the GeoTIFF");
    // A complaint gathered at any point fails the file, even if the calls themselves reported
    // success.
    if (!TIFFWriteDirectory(t) || !complaints.firstError().empty()) throw failed("cannot finish the GeoTIFF");
    // Closing may still flush through writeMemory and returns no result, so it has to come before
    // the last memory check and before the bytes are handed out.
    tiff.reset();
    if (file.outOfMemory) throw std::bad_alloc();
    out(file.bytes.data(), file.bytes.size());
}

}  // namespace quorvel
