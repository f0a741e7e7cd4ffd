#pragma once

// Pictures and sinks for the tests of the picture writers.

#include "bmp_writer.h"
#include "image_surface.h"
#include "picture_rows.h"
#include "png_writer.h"
#include "render_test_support.h"

#include <cstdint>
#include <random>
#include <vector>

namespace quorvel::test {

using Bytes = std::vector<std::uint8_t>;

inline ByteSink into(Bytes& bytes) {
    return [&bytes](const void* data, std::size_t size) {
        const auto* b = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + size);
    };
}

inline Bytes bmpOf(const PictureRows& rows, int threads) {
    Bytes bytes;
    writeBmp(rows, into(bytes), {threads});
    return bytes;
}

inline Bytes pngOf(const PictureRows& rows, int threads, const PngCompression& compression = {}) {
    Bytes bytes;
    writePng(rows, into(bytes), {threads}, compression);
    return bytes;
}

inline PictureRows rowsOf(const ImageSurface& map) { return rowsOfArgbPicture(map.argbData(), map.width(), map.height()); }

// The picture's pixels as red, green, blue bytes, rows from the top.
inline Bytes rgbOf(const ImageSurface& map) {
    Bytes rgb(static_cast<std::size_t>(map.width()) * map.height() * 3);
    convertPixels(reinterpret_cast<const std::uint8_t*>(map.argbData()), PixelFormat::Argb32, rgb.data(),
                  PixelFormat::Rgb24, map.width() * map.height());
    return rgb;
}

// Pixels that change from each one to the next, on a surface of any size.
inline ImageSurface noise(int width, int height, unsigned seed) {
    ImageSurface surface(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.PlotPoint(static_cast<float>(x), static_cast<float>(y), random() & 0xFFFFFFu);
    return surface;
}

// The largest map, centred on meridian 0, of scheme 7 with the 30-degree grid.
inline const ImageSurface& largestMap() {
    static const ImageSurface map = referenceMap({fullWideFile(), 5, 1, 7}, {1});
    return map;
}

}  // namespace quorvel::test
