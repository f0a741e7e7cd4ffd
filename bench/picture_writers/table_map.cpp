// The largest map as quorvel-render will make it once its rows are coloured side by side
// into the writers, without the drawing pass's sampling: each row reads its record,
// looks its 4320 samples up in scheme 7's table and goes through the writer of the
// output's type into a file replaced whole, as quorvel-render replaces it. Beside
// output-floor, it shows what the writers and the replacement add to the floor.
//
//   table-map ELEVATION_FILE OUTPUT.{bmp,png} [THREADS]
//   table-map-geotiff ELEVATION_FILE OUTPUT.tif [THREADS]     (linked with GDAL)
// THREADS: default and 0 for every core.

#include "bmp_writer.h"
#include "elevation_colour.h"
#include "elevation_file.h"
#include "png_writer.h"
#include "replacing_file.h"
#ifdef QUORVEL_TABLE_MAP_GEOTIFF
#include "geographic_system.h"
#include "geotiff_writer.h"
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvel;

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s ELEVATION_FILE OUTPUT [THREADS]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[2];
    const std::string type = output.size() > 4 ? output.substr(output.size() - 4) : "";
    const PictureWriting writing{argc == 4 ? std::atoi(argv[3]) : 0};
    try {
        const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
        if (in < 0) throw std::runtime_error(std::string("cannot open ") + argv[1]);
        const ColourTable colours(7, WideRowLayout);
        const bool bgr = type == ".bmp";
        // Each entry in the byte order of the pixels the writer stores.
        auto table = std::make_unique<std::uint32_t[]>(65536);
        for (int h = -32768; h <= 32767; ++h) {
            const std::uint32_t c = colours[static_cast<std::int16_t>(h)];
            table[static_cast<std::uint16_t>(h)] =
                bgr ? ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu) : c;
        }
        PictureRows rows{4320, 2160, bgr ? PixelFormat::Bgr24 : PixelFormat::Rgb24,
                         [&](int y, std::span<std::uint8_t> pixels) {
                             thread_local std::vector<std::int16_t> record(WideRecordValues);
                             if (::pread(in, record.data(), WideRecordLength,
                                         static_cast<off_t>(y) * static_cast<off_t>(WideRecordLength)) !=
                                 static_cast<ssize_t>(WideRecordLength))
                                 throw std::runtime_error("cannot read a record");
                             std::uint8_t* out = pixels.data();
                             for (int x = 0; x < 4320; ++x, out += 3) {
                                 const std::uint32_t c = table[static_cast<std::uint16_t>(record[x])];
                                 out[0] = static_cast<std::uint8_t>(c);
                                 out[1] = static_cast<std::uint8_t>(c >> 8);
                                 out[2] = static_cast<std::uint8_t>(c >> 16);
                             }
                         }};
        ReplacingFile file(output);
        const ByteSink sink = [&](const void* data, std::size_t size) { file.write(data, size); };
#ifdef QUORVEL_TABLE_MAP_GEOTIFF
        if (type != ".tif") throw std::invalid_argument("table-map-geotiff writes a .tif");
        writeGeoTiff(rows, {{-180.0, 360.0 / 4320, 0.0, 90.0, 0.0, -180.0 / 2160}, geographicGeoTiffKeys}, sink, writing);
#else
        if (type == ".bmp")
            writeBmp(rows, sink, writing);
        else if (type == ".png")
            writePng(rows, sink, writing);
        else
            throw std::invalid_argument("table-map writes a .bmp or a .png");
#endif
        file.commit();
        ::close(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
