// What the machine can do for the largest map at the least: read the 18.7 MB elevation
// file, look each of its 4320 x 2160 samples up in a colour table and write the 28 MB
// BMP, and nothing else (no sampling, no checks, no durable replacement). The floor that
// quorvel-render's BMP path is measured against.
//
//   output-floor ELEVATION_FILE OUTPUT.bmp [THREADS]
// THREADS (default 1; 0 for every core) read and colour bands of rows side by side into
// one buffer in the file's layout, which one write(2) hands to the system.

#include "bmp_writer.h"
#include "elevation_colour.h"
#include "elevation_file.h"

#include <fcntl.h>
#include <unistd.h>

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
    const std::size_t rowBytes = bmpRowBytes(Width);
    std::vector<std::uint8_t> file(BmpHeaderSize + rowBytes * Height);
    const auto header = bmpHeader(Width, Height, 3937);
    std::memcpy(file.data(), header.data(), header.size());

    auto band = [&](int first, int end) {
        std::vector<std::int16_t> records(static_cast<std::size_t>(end - first) * WideRecordValues);
        const auto bytes = records.size() * sizeof(std::int16_t);
        if (::pread(in, records.data(), bytes, static_cast<off_t>(first) * WideRecordLength) !=
            static_cast<ssize_t>(bytes))
            fail("cannot read", argv[1]);
        for (int y = first; y < end; ++y) {
            const std::int16_t* record = records.data() + static_cast<std::size_t>(y - first) * WideRecordValues;
            std::uint8_t* out = file.data() + BmpHeaderSize + static_cast<std::size_t>(Height - 1 - y) * rowBytes;
            for (int x = 0; x < Width; ++x, out += 3) {
                const std::uint32_t c = table[static_cast<std::uint16_t>(record[x])];
                out[0] = static_cast<std::uint8_t>(c);
                out[1] = static_cast<std::uint8_t>(c >> 8);
                out[2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
    };
    std::vector<std::jthread> workers;
    const int rowsPerThread = (Height + threads - 1) / threads;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(band, std::min(Height, t * rowsPerThread), std::min(Height, (t + 1) * rowsPerThread));
    band(0, std::min(Height, rowsPerThread));
    workers.clear();
    ::close(in);

    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) fail("cannot create", argv[2]);
    if (::write(out, file.data(), file.size()) != static_cast<ssize_t>(file.size())) fail("cannot write", argv[2]);
    if (::close(out) != 0) fail("cannot write", argv[2]);
}
