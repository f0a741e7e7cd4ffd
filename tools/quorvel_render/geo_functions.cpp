#include "geo_functions.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <mutex>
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

const GeoFunctions& loadModule() {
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

const GeoFunctions* loadAndPrepare() {
    const GeoFunctions& functions = loadModule();
    functions.prepare();
    return &functions;
}

// The one load of a process.
struct Loading {
    std::once_flag started;
    std::shared_future<const GeoFunctions*> functions;

    void start(std::launch how) {
        std::call_once(started, [&] { functions = std::async(how, loadAndPrepare).share(); });
    }
};

Loading& loading() {
    static Loading one;
    return one;
}

}  // namespace

GeoFunctionsPreload::GeoFunctionsPreload() { loading().start(std::launch::async); }

GeoFunctionsPreload::~GeoFunctionsPreload() { loading().functions.wait(); }

const GeoFunctions& geoFunctions() {
    Loading& load = loading();
    load.start(std::launch::deferred);
    return *load.functions.get();
}

}  // namespace quorvel
