#include "geo_functions.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quorvel {
namespace {

// Beside the program in the build tree; in the program folder once installed.
std::vector<std::filesystem::path> moduleCandidates() {
    std::error_code ec;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return {};
    return {folder / QUORVEL_GEO_MODULE_NAME, folder / QUORVEL_GEO_MODULE_FROM_BIN};
}

const GeoFunctions& load() {
    std::string problems;
    for (const auto& candidate : moduleCandidates()) {
        if (!std::filesystem::exists(candidate)) continue;
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            problems += std::string("; ") + ::dlerror();
            continue;
        }
        using Entry = const GeoFunctions* (*)();
        if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "quorvel_geo_functions")))
            return *entry();
        problems += "; " + candidate.string() + " has no entry point";
    }
    throw std::runtime_error(std::string("cannot load GDAL's part of the program (") + QUORVEL_GEO_MODULE_NAME +
                             ")" + problems);
}

}  // namespace

const GeoFunctions& geoFunctions() {
    static const GeoFunctions& functions = load();
    return functions;
}

}  // namespace quorvel
