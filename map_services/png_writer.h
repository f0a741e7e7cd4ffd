#pragma once

#include "picture_rows.h"

#include <cstddef>

namespace quorvel {

// PNG's row filters (None to Paeth as the format numbers them), and two choices made
// row by row: Adaptive, of all five the filter whose bytes sum smallest as signed values
// (the usual heuristic), and SubOrUp, the same between Sub and Up alone.
enum class PngFilter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4, Adaptive = 5, SubOrUp = 6 };

// zlib's strategies that suit filtered pictures.
enum class DeflateStrategy { Default, Filtered, Rle };

// zlib's match search (deflateTune), in place of the level's own: at most maxChain
// earlier places are tried for each match, a match of niceLength ends the search, and
// after a match of goodLength a quarter as many places are tried for a longer one. What
// maxLazy means depends on the level: at levels 1 to 3 (zlib's greedy search) the
// longest match whose strings all go into the hash, at 4 to 9 (the lazy search) the
// longest match after which a longer one is still looked for at the next byte. All zero:
// the level's own.
struct DeflateTune {
    int goodLength = 0, maxLazy = 0, niceLength = 0, maxChain = 0;
    bool isLevelsOwn() const noexcept { return maxChain == 0; }
};

// How the rows are compressed. The defaults are the choice measured on the real maps
// (docs/output-formats.md): zlib's greedy search with every match's strings hashed, 32
// places tried, Sub or Up row by row. The others are kept to measure against; tune
// applies at whatever level is given.
struct PngCompression {
    PngFilter filter = PngFilter::SubOrUp;
    int level = 3;
    DeflateStrategy strategy = DeflateStrategy::Default;
    // The filtered bytes a band of rows holds, about. Each band is compressed on its own,
    // so a band starts without the bytes before it to refer back to: larger bands lose
    // less of the compression, smaller ones share the work out more evenly.
    std::size_t bandBytes = std::size_t{512} << 10;
    DeflateTune tune{4, 258, 258, 32};
    int memLevel = 8;     // zlib's memory for its hash of 3-byte strings, 1 to 9
    int windowBits = 15;  // how far back a match may refer, 9 to 15 (512 bytes to 32 KiB)
};

// An RGB PNG, 8 bits a channel, with the resolution in a pHYs chunk. The rows are
// coloured, filtered and compressed side by side in bands (writing.threads), each band
// into a deflate stream of its own ending on a byte boundary, and joined in order into
// the one zlib stream of the IDAT chunks, one chunk a band. A band's first row refers
// to no row above it (None or Sub), so bands depend on nothing outside them and the file
// is the same whatever the number of threads. Throws std::invalid_argument for a picture
// PNG cannot hold, std::runtime_error when zlib fails, and lets out's and the picture's
// failures through.
void writePng(const PictureRows& rows, const ByteSink& out, const PictureWriting& writing = {},
              const PngCompression& compression = {});

}  // namespace quorvel
