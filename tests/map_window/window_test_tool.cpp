// Helper of the test on a real X server: writes the elevation file the program reads,
// draws the reference map the window must show, and finds that map in a screenshot.
#include "elevation_file.h"
#include "elevation_pattern.h"
#include "image_surface.h"
#include "map_request.h"
#include "map_sampling.h"
#include "render_map.h"
#include "sample_readout.h"
#include "temp_folder.h"

#include "folder_listing.h"
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quorvel;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: window_test_tool write FILE\n"
                 "       window_test_tool render FILE OUT.png WIDTH MERIDIAN_MODE SCHEME\n"
                 "       window_test_tool find SCREENSHOT.png MAP.png\n"
                 "       window_test_tool readout FILE WIDTH MODE X Y\n"
                 "       window_test_tool locate SCREENSHOT.png MAP.png X Y SIZE MAP_X MAP_Y REACH\n");
    return 2;
}

int write(const char* file) {
    const bool dat = toLowerAscii(file).find(".dat") != std::string::npos;
    test::writeElevationFile(file, dat, ElevationRows, test::patternHeight);
    return 0;
}

int render(const char* file, const char* out, int width, int mode, int scheme) {
    const std::int16_t size = sizeEntryOfWidth(static_cast<std::int16_t>(width));
    if (size < 0) return usage();
    MapSettings s = settingsFor({file, size, static_cast<std::int16_t>(mode), static_cast<std::int16_t>(scheme)});
    ImageSurface surface(width, width / 2);
    MapRenderer(s, surface).RenderMap();
    if (!surface.errors().empty()) {
        std::fprintf(stderr, "%s\n", surface.errors().front().c_str());
        return 1;
    }
    QImage image(reinterpret_cast<const uchar*>(surface.argbData()), width, width / 2,
                 QImage::Format_RGB32);
    return image.save(out) ? 0 : 1;
}

bool matchesAt(const QImage& shot, const QImage& map, int left, int top) {
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if ((shot.pixel(left + x, top + y) & 0xFFFFFFu) != (map.pixel(x, y) & 0xFFFFFFu))
                return false;
    return true;
}

// The map lies at the client area's top-left corner, below the menu bar: look for it
// there, and print where it was found.
int find(const char* shotFile, const char* mapFile) {
    const QImage shot = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
    const QImage map = QImage(mapFile).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || map.isNull()) {
        std::fprintf(stderr, "cannot read %s or %s\n", shotFile, mapFile);
        return 2;
    }
    for (int top = 0; top <= std::min(200, shot.height() - map.height()); ++top)
        for (int left = 0; left <= std::min(20, shot.width() - map.width()); ++left)
            if (matchesAt(shot, map, left, top)) {
                std::printf("%d %d\n", left, top);
                return 0;
            }
    return 1;
}

// Where in the map the square of the screenshot at x, y lies, looked for within reach
// of the map's column mapX and row mapY (a map of bands repeats itself further off):
// prints the column and row of its top-left corner.
int locate(const char* shotFile, const char* mapFile, int x, int y, int size, int mapX, int mapY,
           int reach) {
    const QImage shot = QImage(shotFile).convertToFormat(QImage::Format_RGB32);
    const QImage map = QImage(mapFile).convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || map.isNull() || x + size > shot.width() || y + size > shot.height()) {
        std::fprintf(stderr, "cannot read %s or %s, or the square lies outside\n", shotFile, mapFile);
        return 2;
    }
    const QImage patch = shot.copy(x, y, size, size);
    for (int top = std::max(0, mapY - reach); top <= mapY + reach && top + size <= map.height(); ++top)
        for (int left = std::max(0, mapX - reach); left <= mapX + reach && left + size <= map.width(); ++left)
            if (matchesAt(map, patch, left, top)) {
                std::printf("%d %d\n", left, top);
                return 0;
            }
    return 1;
}

// What the window's pointer readout shows over pixel (x, y) of that map.
int readout(const char* file, int width, int mode, int x, int y) {
    const std::int16_t size = sizeEntryOfWidth(static_cast<std::int16_t>(width));
    if (size < 0) return usage();
    const MapSettings s = settingsFor({file, size, static_cast<std::int16_t>(mode), 0});
    const auto reading = readSampleAt(s, samplingFor(s), x, y);
    if (!reading) return 1;
    std::printf("%s\n", readingText(*reading).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return write(argv[2]);
    if (argc == 7 && std::strcmp(argv[1], "render") == 0)
        return render(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (argc == 4 && std::strcmp(argv[1], "find") == 0) return find(argv[2], argv[3]);
    if (argc == 7 && std::strcmp(argv[1], "readout") == 0)
        return readout(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (argc == 10 && std::strcmp(argv[1], "locate") == 0)
        return locate(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                      std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9]));
    return usage();
}
