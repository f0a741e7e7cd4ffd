// Arbitrary bytes as an elevation file of either layout, drawn by the real drawing pass
// on the in-memory surface. The first bytes pick the layout, scheme, meridian, shading
// and size; the rest are the file's records, however short or odd, or (the layout
// byte's second bit) its first records, the file filled up with zeros to the length the
// pass takes. The meridian byte's other bits pick the projection and a centre longitude.
#include "elevation_file.h"
#include "image_surface.h"
#include "map_request.h"
#include "render_map.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratchFile(bool dat) {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder / (dat ? "etopo5.dat" : "etopo5.raw");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const bool dat = data[0] & 1;
    // The menu has no index beyond 8, but the routine must cope with any.
    const auto scheme = static_cast<std::int16_t>(static_cast<std::int8_t>(data[1]));
    const std::int16_t mode = data[2] & 1;
    const bool shaded = (data[2] & 2) != 0;
    const auto projection = static_cast<quorvel::WorldProjection>((data[2] >> 2) & 3);
    const int centreStep = data[2] >> 4;  // 0: the meridian entry's own centre
    // Mostly small maps: the largest one's pass is slow for a fuzzer.
    const auto sizeEntry = static_cast<std::int16_t>((data[3] & 0x0F) == 0x0F ? 5 : data[3] % 5);

    const auto path = scratchFile(dat);
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 4, 1, size - 4, out);
        std::fclose(out);
    }
    const auto fullLength = static_cast<std::uintmax_t>(quorvel::ElevationRows) *
                            (dat ? quorvel::DatRecordLength : quorvel::WideRecordLength);
    if ((data[0] & 2) != 0 && size - 4 <= fullLength) std::filesystem::resize_file(path, fullLength);
    quorvel::MapRequest request{path, sizeEntry, mode, scheme, shaded};
    request.projection = projection;
    if (centreStep != 0) request.centreLongitude = centreStep * 22.5 - 180.0;
    quorvel::MapSettings settings = quorvel::settingsFor(request);
    quorvel::ImageSurface surface(settings.MapWidth, settings.MapWidth / 2);
    quorvel::MapRenderer(settings, surface).RenderMap();
    return 0;
}
