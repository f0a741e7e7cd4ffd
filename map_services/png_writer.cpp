#include "png_writer.h"

#include "band_pipeline.h"

#include <libdeflate.h>
#include <zlib.h>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr std::size_t Channels = 3;  // bytes a pixel, and how far back Sub, Average and Paeth look
// What a chunk may hold, less the stream's Adler-32 that the last one also takes.
constexpr std::size_t MaxChunkData = 0x7FFFFFFF - 4;

void putBig(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// libdeflate's checksums: the same values as zlib's, several times as fast (the
// Adler-32 of the filtered rows took zlib about 10 ms of a one-core run).
std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    return libdeflate_crc32(crc, data, size);
}

// A whole chunk: length, type, data, CRC of type and data.
std::vector<std::uint8_t> chunk(const char (&type)[5], const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(12 + data.size());
    putBig(bytes.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(bytes.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), bytes.begin() + 8);
    putBig(bytes.data() + 8 + data.size(), crcOf(0, bytes.data() + 4, 4 + data.size()));
    return bytes;
}

// out[i] = a[i] - b[i] for n bytes, sixteen at a time: the filters of the chosen kind
// run over every byte of the picture.
void subtractBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t n) {
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Bytes16 x, y;
        std::memcpy(&x, a + i, 16);
        std::memcpy(&y, b + i, 16);
        x -= y;
        std::memcpy(out + i, &x, 16);
    }
    for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(a[i] - b[i]);
}

// PNG's predictor of the Paeth filter: whichever of left, above and upper left is
// nearest to left + above - upper left, in that order on a tie.
inline std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Writes the filter byte and the filtered row to out. above is the row above, or null
// when the filter may not look at it (it is then taken as zeros, as for a picture's top
// row).
void filterRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(filter);
    std::uint8_t* o = out + 1;
    const std::size_t c = std::min(Channels, n);
    switch (filter) {
    case PngFilter::None:
        std::memcpy(o, row, n);
        return;
    case PngFilter::Sub:
        std::memcpy(o, row, c);
        subtractBytes(row + Channels, row, o + Channels, n - c);
        return;
    case PngFilter::Up:
        subtractBytes(row, above, o, n);
        return;
    case PngFilter::Average:
        for (std::size_t i = 0; i < c; ++i) o[i] = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
        for (std::size_t i = Channels; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(row[i] - ((row[i - Channels] + above[i]) >> 1));
        return;
    case PngFilter::Paeth:
        for (std::size_t i = 0; i < c; ++i) o[i] = static_cast<std::uint8_t>(row[i] - above[i]);
        for (std::size_t i = Channels; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(row[i] - paeth(row[i - Channels], above[i], above[i - Channels]));
        return;
    case PngFilter::Adaptive:
    case PngFilter::SubOrUp:
        break;
    }
}

// The sum of the filtered bytes taken as signed, the measure a row's choice keeps
// smallest. |b| of a byte taken as signed is the smaller of b and -b taken as unsigned.
std::uint64_t signedSum(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i magnitude = _mm_min_epu8(b, _mm_sub_epi8(_mm_setzero_si128(), b));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(magnitude, _mm_setzero_si128()));
    }
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < n; ++i) sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(bytes[i])));
    return sum;
}

int zlibStrategy(DeflateStrategy strategy) {
    switch (strategy) {
    case DeflateStrategy::Filtered: return Z_FILTERED;
    case DeflateStrategy::Rle: return Z_RLE;
    case DeflateStrategy::Default: break;
    }
    return Z_DEFAULT_STRATEGY;
}

// The two bytes that open a zlib stream, as zlib itself writes them for the level.
std::array<std::uint8_t, 2> zlibHeader(int level, int strategy, int windowBits) {
    const unsigned levelFlags = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned method = (static_cast<unsigned>(windowBits - 8) << 4) | 8;  // deflate, and its window
    unsigned header = (method << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

struct DeflateStream {
    z_stream stream{};
    bool open = false;
    ~DeflateStream() {
        if (open) ::deflateEnd(&stream);
    }
};

// What one worker keeps from band to band.
struct Worker {
    Worker(const PictureRows& rows) : colourer(rows, PixelFormat::Rgb24) {}
    RowColourer colourer;
    DeflateStream deflate;
    std::vector<std::uint8_t> row, above;  // pixels of this row and of the one above
    std::vector<std::uint8_t> filtered;    // filter byte and filtered row, for each filter tried
};

// A band's part of the file: an IDAT chunk whose length and CRC the writer fills in,
// and what joining its stream to the others needs.
struct Band {
    std::vector<std::uint8_t> bytes;  // 8 bytes for length and type, then the deflate data
    std::size_t used = 0;
    std::uint32_t crc = 0;    // of the type and the data
    std::uint32_t adler = 1;  // of the filtered bytes
    std::size_t filteredBytes = 0;
};

class BandCompressor {
public:
    BandCompressor(const PictureRows& rows, const PngCompression& compression, const RowBands& bands)
        : rows_(rows), compression_(compression), bands_(bands),
          rowBytes_(static_cast<std::size_t>(rows.width) * Channels) {}

    void compress(int band, Band& out, Worker& worker) const {
        open(worker);
        out.used = 8;
        if (out.bytes.size() < 64) out.bytes.resize(startSize(band));
        if (band == 0) {
            const auto header = zlibHeader(compression_.level, zlibStrategy(compression_.strategy), compression_.windowBits);
            out.bytes[8] = header[0];
            out.bytes[9] = header[1];
            out.used += 2;
        }
        out.adler = 1;
        out.filteredBytes = 0;
        worker.row.resize(rowBytes_);
        worker.above.resize(rowBytes_);
        worker.filtered.resize((rowBytes_ + 1) * candidates(true).size());

        const int first = bands_.firstRow(band), end = bands_.endRow(band);
        for (int y = first; y < end; ++y) {
            worker.colourer.colour(y, worker.row.data());
            const std::uint8_t* filtered = filter(worker, y > first);
            out.adler = libdeflate_adler32(out.adler, filtered, rowBytes_ + 1);
            out.filteredBytes += rowBytes_ + 1;
            deflateInto(worker.deflate.stream, filtered, rowBytes_ + 1, Z_NO_FLUSH, out);
            std::swap(worker.row, worker.above);
        }
        // Every band but the last ends on a byte boundary, not final, so the next
        // band's stream follows on; the last one ends the stream.
        deflateInto(worker.deflate.stream, nullptr, 0, end == rows_.height ? Z_FINISH : Z_SYNC_FLUSH, out);
        if (out.used - 8 > MaxChunkData) throw std::invalid_argument("a band of rows compresses too large for a PNG chunk");
        // Room for the stream's Adler-32 and the chunk's CRC.
        if (out.bytes.size() - out.used < 8) out.bytes.resize(out.used + 8);
        std::memcpy(out.bytes.data() + 4, "IDAT", 4);
        out.crc = crcOf(0, out.bytes.data() + 4, out.used - 4);
    }

private:
    void open(Worker& worker) const {
        auto& d = worker.deflate;
        if (d.open) {
            if (::deflateReset(&d.stream) != Z_OK) throw std::runtime_error("zlib cannot start a band again");
        } else {
            if (::deflateInit2(&d.stream, compression_.level, Z_DEFLATED, -compression_.windowBits,
                               compression_.memLevel, zlibStrategy(compression_.strategy)) != Z_OK)
                throw std::runtime_error("zlib cannot compress at level " + std::to_string(compression_.level) +
                                         " with memory level " + std::to_string(compression_.memLevel) +
                                         " and a window of " + std::to_string(compression_.windowBits) + " bits" +
                                         (d.stream.msg ? std::string(": ") + d.stream.msg : std::string()));
            d.open = true;
        }
        // A reset takes the level's own search back.
        const DeflateTune& t = compression_.tune;
        if (!t.isLevelsOwn() && ::deflateTune(&d.stream, t.goodLength, t.maxLazy, t.niceLength, t.maxChain) != Z_OK)
            throw std::runtime_error("zlib cannot tune its search");
    }

    std::size_t startSize(int band) const {
        const auto filtered = static_cast<std::size_t>(bands_.endRow(band) - bands_.firstRow(band)) * (rowBytes_ + 1);
        return filtered / 8 + 1024;
    }

    // The filters a row's choice is made from.
    std::span<const PngFilter> candidates(bool mayLookUp) const {
        static constexpr PngFilter all[] = {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average,
                                            PngFilter::Paeth};
        static constexpr PngFilter subOrUp[] = {PngFilter::Sub, PngFilter::Up};
        switch (compression_.filter) {
        case PngFilter::Adaptive: return std::span(all, mayLookUp ? 5 : 2);
        case PngFilter::SubOrUp: return std::span(subOrUp, mayLookUp ? 2 : 1);
        default: return std::span(&compression_.filter, 1);
        }
    }

    // The filtered row (filter byte first) of the pixels in worker.row.
    const std::uint8_t* filter(Worker& worker, bool mayLookUp) const {
        const std::uint8_t* row = worker.row.data();
        const std::uint8_t* above = worker.above.data();
        std::uint8_t* out = worker.filtered.data();
        const auto tried = candidates(mayLookUp);
        if (tried.size() == 1) {
            // A band's first row cannot look at the row above, which another band holds.
            const PngFilter chosen = mayLookUp || tried[0] == PngFilter::None ? tried[0] : PngFilter::Sub;
            filterRow(chosen, row, above, rowBytes_, out);
            return out;
        }
        const std::size_t stride = rowBytes_ + 1;
        std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
        const std::uint8_t* bestRow = out;
        for (std::size_t f = 0; f < tried.size(); ++f) {
            std::uint8_t* candidate = out + f * stride;
            filterRow(tried[f], row, above, rowBytes_, candidate);
            const std::uint64_t sum = signedSum(candidate + 1, rowBytes_);
            if (sum < best) {
                best = sum;
                bestRow = candidate;
            }
        }
        return bestRow;
    }

    static void deflateInto(z_stream& stream, const std::uint8_t* data, std::size_t size, int flush, Band& out) {
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (out.bytes.size() - out.used < 64) out.bytes.resize(out.bytes.size() * 2);
            const std::size_t room = std::min<std::size_t>(out.bytes.size() - out.used, 1u << 30);
            stream.next_out = out.bytes.data() + out.used;
            stream.avail_out = static_cast<uInt>(room);
            const int result = ::deflate(&stream, flush);
            out.used += room - stream.avail_out;
            if (result == Z_STREAM_ERROR) throw std::runtime_error("zlib failed to compress a band of rows");
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0) return;
        }
    }

    const PictureRows& rows_;
    const PngCompression& compression_;
    const RowBands& bands_;
    std::size_t rowBytes_;
};

}  // namespace

void writePng(const PictureRows& rows, const ByteSink& out, const PictureWriting& writing,
              const PngCompression& compression) {
    checkPictureRows(rows);
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * Channels;
    // A row compressed must fit a chunk, and zlib takes a row in one piece.
    if (rowBytes + 1 > (std::size_t{1} << 30))
        throw std::invalid_argument("a picture " + std::to_string(rows.width) + " pixels wide is too wide for a PNG file");

    std::vector<std::uint8_t> start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header(13);
    putBig(&header[0], static_cast<std::uint32_t>(rows.width));
    putBig(&header[4], static_cast<std::uint32_t>(rows.height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // truecolour; compression, filter method and interlace stay 0
    std::vector<std::uint8_t> resolution(9);
    putBig(&resolution[0], static_cast<std::uint32_t>(writing.dotsPerMetre));
    putBig(&resolution[4], static_cast<std::uint32_t>(writing.dotsPerMetre));
    resolution[8] = 1;  // the unit is the metre
    for (const auto& part : {chunk("IHDR", header), chunk("pHYs", resolution)})
        start.insert(start.end(), part.begin(), part.end());
    out(start.data(), start.size());

    const RowBands bands = RowBands::ofAbout(rows.height, rowBytes + 1, compression.bandBytes);
    const BandPipeline pipeline(bands.count(), writing.threads);
    std::vector<Band> bandSlots(pipeline.slotCount());
    std::vector<Worker> workers;
    workers.reserve(pipeline.threads());
    for (int i = 0; i < pipeline.threads(); ++i) workers.emplace_back(rows);
    const BandCompressor compressor(rows, compression, bands);

    std::uint32_t adler = 1;
    pipeline.run([&](int band, int slot, int worker) { compressor.compress(band, bandSlots[slot], workers[worker]); },
                 [&](int band, int slot) {
                     Band& b = bandSlots[slot];
                     adler = band == 0 ? b.adler
                                       : static_cast<std::uint32_t>(::adler32_combine(
                                             adler, b.adler, static_cast<z_off_t>(b.filteredBytes)));
                     // The last band's chunk carries the stream's Adler-32 too.
                     if (band + 1 == bands.count()) {
                         putBig(b.bytes.data() + b.used, adler);
                         b.crc = crcOf(b.crc, b.bytes.data() + b.used, 4);
                         b.used += 4;
                     }
                     putBig(b.bytes.data(), static_cast<std::uint32_t>(b.used - 8));
                     putBig(b.bytes.data() + b.used, b.crc);
                     out(b.bytes.data(), b.used + 4);
                 },
                 BandPipeline::Reported::LowestBand, writing.running);
    const auto end = chunk("IEND", {});
    out(end.data(), end.size());
}

}  // namespace quorvel
