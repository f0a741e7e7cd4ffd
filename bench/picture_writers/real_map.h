#pragma once

// The largest map of one scheme drawn by the core from a real elevation file, as the
// pictures the writers are measured on.

#include "image_surface.h"
#include "map_request.h"
#include "map_settings.h"
#include "render_map.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace quorvel::bench {

// Centred on meridian 0 (file order), as scripts/bench draws it for gdaldem.
inline ImageSurface realMap(const std::filesystem::path& elevationFile, std::int16_t scheme) {
    MapSettings settings = settingsFor({elevationFile, 5, 1, scheme});
    ImageSurface surface(settings.MapWidth, settings.MapWidth / 2);
    MapRenderer(settings, surface).RenderMap();
    if (!surface.errors().empty())
        throw std::runtime_error(elevationFile.string() + ": " + surface.errors().front());
    return surface;
}

}  // namespace quorvel::bench
