// What the machine can do for the largest map at the least: read the 18.7 MB elevation
// file, look each of its 4320 x 2160 samples up in a colour table and write the 28 MB
// BMP, and nothing else (no sampling, no checks, no durable replacement). The floor that
// quorvel-render's BMP path is measured against.
//
//   output-floor ELEVATION_FILE OUTPUT.bmp [THREADS]
// THREADS (default 1; 0 for every core) take bands of 64 rows in turn: each reads its
// band's records into a buffer of its own, colours them into another in the file's
// layout and writes that at its place in the file (pwrite). Small buffers used again and
// again, because on this machine fresh memory costs more than the work itself: one
// buffer of the whole file, filled and written at once, takes twice as long.

#include "bmp_writer.h"
#include "elevation_colour.h"
#include "elevation_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

constexpr int Width = 4320, Height = 2160;

[[noreturn]] void fail(const char* what, const char* file) {
    std::fprintf(stderr, "output-floor: %s: %s: %s\n", file, what, std::strerror(errno));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: output-floor ELEVATION_FILE OUTPUT.bmp [THREADS]\n");
        return 2;
    }
    int threads = argc == 4 ? std::atoi(argv[3]) : 1;
    if (threads <= 0) threads = availableCores();

    // Scheme 7 as the colour routine paints it, each entry already in the file's blue,
    // green, red order.
    const ColourTable colours(7, WideRowLayout);
    auto table = std::make_unique<std::uint32_t[]>(65536);
    for (int h = -32768; h <= 32767; ++h) {
        const std::uint32_t c = colours[static_cast<std::int16_t>(h)];
        table[static_cast<std::uint16_t>(h)] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }

    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("cannot open", argv[1]);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) fail("cannot create", argv[2]);
    const auto header = bmpHeader(Width, Height, 3937);
    if (::write(out, header.data(), header.size()) != static_cast<ssize_t>(header.size())) fail("cannot write", argv[2]);

    constexpr int BandRows = 64;
    const std::size_t rowBytes = bmpRowBytes(Width);
    std::atomic<int> nextBand{0};
    auto work = [&] {
        std::vector<std::int16_t> records(static_cast<std::size_t>(BandRows) * WideRecordValues);
        std::vector<std::uint8_t> pixels(BandRows * rowBytes);
        for (int band; (band = nextBand++) * BandRows < Height;) {
            const int first = band * BandRows, end = std::min(Height, first + BandRows);
            const auto bytes = static_cast<std::size_t>(end - first) * WideRecordLength;
            if (::pread(in, records.data(), bytes, static_cast<off_t>(first) * WideRecordLength) !=
                static_cast<ssize_t>(bytes))
                fail("cannot read", argv[1]);
            for (int y = first; y < end; ++y) {
                const std::int16_t* record = records.data() + static_cast<std::size_t>(y - first) * WideRecordValues;
                std::uint8_t* to = pixels.data() + static_cast<std::size_t>(end - 1 - y) * rowBytes;
                for (int x = 0; x < Width; ++x, to += 3) {
                    const std::uint32_t c = table[static_cast<std::uint16_t>(record[x])];
                    to[0] = static_cast<std::uint8_t>(c);
                    to[1] = static_cast<std::uint8_t>(c >> 8);
                    to[2] = static_cast<std::uint8_t>(c >> 16);
                }
            }
            // The file's rows run bottom-up: this band ends where the rows below it start.
            const auto length = static_cast<std::size_t>(end - first) * rowBytes;
            const auto at = BmpHeaderSize + static_cast<std::size_t>(Height - end) * rowBytes;
            if (::pwrite(out, pixels.data(), length, static_cast<off_t>(at)) != static_cast<ssize_t>(length))
                fail("cannot write", argv[2]);
        }
    };
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    workers.clear();
    ::close(in);
    if (::close(out) != 0) fail("cannot write", argv[2]);
}
