/*
 * Finds the extremes of a grid in one pass through a fixed buffer, so memory use does not grow
 * with the file. Each read lands after any byte left over from the last, and its whole values are
 * folded into the running extremes.
 */
#include "elevation_range.h"

#include "elevation_file.h"
#include "regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace quorvel {

namespace {

// Closes the file on every way out, the throws below included.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

HeightRange elevationHeightRange(const std::filesystem::path& file, std::int16_t layout) {
    Descriptor input{openRegularFileForReading(file)};
    // Large reads: the file is read once, start to end, and the loop below keeps up with
    // the page cache.
    constexpr std::size_t ChunkValues = 512 * 1024;
    std::unique_ptr<std::int16_t[]> chunk(new std::int16_t[ChunkValues]);
    auto* bytes = reinterpret_cast<unsigned char*>(chunk.get());
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    std::size_t held = 0;  // bytes in the chunk, a value's odd first byte among them
    for (;;) {
        // At most one byte is held here, so the length asked for is above zero and a result of 0
        // means the end of the file.
        const ssize_t got = ::read(input.fd, bytes + held, ChunkValues * 2 - held);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int cause = errno;
            throw FileError(cause, std::strerror(cause));
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
        const std::size_t values = held / 2;
        std::int16_t low = std::numeric_limits<std::int16_t>::max();
        std::int16_t high = std::numeric_limits<std::int16_t>::min();
        if (layout == DatRowLayout) {
            for (std::size_t i = 0; i < values; ++i) {
                const std::int16_t h = SwapBytes16(chunk[i]);
                low = std::min(low, h);
                high = std::max(high, h);
            }
        } else {
            for (std::size_t i = 0; i < values; ++i) {
                low = std::min(low, chunk[i]);
                high = std::max(high, chunk[i]);
            }
        }
        if (values > 0) {
            lowest = std::min<int>(lowest, low);
            highest = std::max<int>(highest, high);
        }
        // A read may stop between the two bytes of a value: with 5 bytes held, 2 values are used
        // and the fifth byte moves to the front for the next read to complete. At the end of the
        // file such a byte is dropped.
        if (held % 2 != 0) bytes[0] = bytes[held - 1];
        held %= 2;
    }
    // The starting values are still crossed only when no whole value was read, as with an empty or
    // one-byte file.
    if (lowest > highest) throw std::runtime_error("the file holds no heights");
    return {static_cast<std::int16_t>(lowest), static_cast<std::int16_t>(highest)};
}

}  // namespace quorvel
