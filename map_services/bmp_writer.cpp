#include "bmp_writer.h"

#include "band_pipeline.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {

void putLittle(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::size_t bmpRowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }

std::array<std::uint8_t, BmpHeaderSize> bmpHeader(int width, int height, std::int32_t dotsPerMetre) {
    const std::size_t pixelBytes = bmpRowBytes(width) * static_cast<std::size_t>(height);
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - BmpHeaderSize)
        throw std::invalid_argument("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels is too large for a BMP file");
    std::array<std::uint8_t, BmpHeaderSize> header{};
    // File header: signature, file size, two reserved words, where the pixels start.
    header[0] = 'B';
    header[1] = 'M';
    putLittle(&header[2], static_cast<std::uint32_t>(BmpHeaderSize + pixelBytes), 4);
    putLittle(&header[10], BmpHeaderSize, 4);
    // Info header (BITMAPINFOHEADER): a positive height is bottom-up; one plane, 24
    // bits, no compression, no palette; the size of the pixels and the resolution are
    // filled in as Qt fills them.
    putLittle(&header[14], 40, 4);
    putLittle(&header[18], static_cast<std::uint32_t>(width), 4);
    putLittle(&header[22], static_cast<std::uint32_t>(height), 4);
    putLittle(&header[26], 1, 2);
    putLittle(&header[28], 24, 2);
    putLittle(&header[34], static_cast<std::uint32_t>(pixelBytes), 4);
    putLittle(&header[38], static_cast<std::uint32_t>(dotsPerMetre), 4);
    putLittle(&header[42], static_cast<std::uint32_t>(dotsPerMetre), 4);
    return header;
}

void writeBmp(const PictureRows& rows, const ByteSink& out, const PictureWriting& writing) {
    checkPictureRows(rows);
    const auto header = bmpHeader(rows.width, rows.height, writing.dotsPerMetre);
    const std::size_t rowBytes = bmpRowBytes(rows.width);
    const std::size_t pixelBytes = static_cast<std::size_t>(rows.width) * 3;

    // Bands of picture rows from the top; the file holds them bottom band first.
    const RowBands bands = RowBands::ofAbout(rows.height, rowBytes, BmpBandBytes);
    const int count = bands.count();
    const BandPipeline pipeline(count, writing.threads);
    std::vector<std::vector<std::uint8_t>> bandSlots(pipeline.slotCount());
    std::vector<RowColourer> colourers;
    colourers.reserve(pipeline.threads());
    for (int i = 0; i < pipeline.threads(); ++i) colourers.emplace_back(rows, PixelFormat::Bgr24);

    auto pictureBand = [&](int fileBand) { return count - 1 - fileBand; };
    out(header.data(), header.size());
    pipeline.run(
        [&](int fileBand, int slot, int worker) {
            const int band = pictureBand(fileBand);
            const int first = bands.firstRow(band), end = bands.endRow(band);
            auto& bytes = bandSlots[slot];
            bytes.resize(static_cast<std::size_t>(end - first) * rowBytes);
            for (int y = first; y < end; ++y) {
                std::uint8_t* row = bytes.data() + static_cast<std::size_t>(end - 1 - y) * rowBytes;
                colourers[worker].colour(y, row);
                std::memset(row + pixelBytes, 0, rowBytes - pixelBytes);
            }
        },
        [&](int, int slot) { out(bandSlots[slot].data(), bandSlots[slot].size()); },
        // The file's last band is the picture's top: its failure is the one a pass from
        // the top meets first.
        BandPipeline::Reported::HighestBand, writing.running);
}

}  // namespace quorvel
