#pragma once

#include "picture_rows.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel {

// A Windows bitmap of 24 bits a pixel, bottom row first, each row padded to 4 bytes:
// the bytes Qt's BMP writer makes of the same pixels. The rows are coloured side by side
// (writing.threads) straight into the file's rows, and handed to out in file order.
// Throws std::invalid_argument for a picture a BMP file cannot hold (over 4 GiB), and
// lets out's and the picture's failures through.
void writeBmp(const PictureRows& rows, const ByteSink& out, const PictureWriting& writing = {});

// The parts of the layout a reader of the file needs.
inline constexpr std::size_t BmpHeaderSize = 54;
std::size_t bmpRowBytes(int width);  // a file row with its padding
std::array<std::uint8_t, BmpHeaderSize> bmpHeader(int width, int height, std::int32_t dotsPerMetre);

// The uncompressed bytes of file rows a band of the BMP holds, about.
inline constexpr std::size_t BmpBandBytes = std::size_t{256} << 10;

}  // namespace quorvel
