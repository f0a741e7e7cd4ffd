#include "geo_functions.h"

#include <dlfcn.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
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

// The one load of a process. (A mutex and a thread of its own, not std::call_once or a
// future, whose thread-local state would make the program name the dynamic loader among
// its libraries.)
class Loading {
public:
    ~Loading() {
        if (thread_.joinable()) thread_.join();
    }

    void startAside() {
        const std::lock_guard guard(lock_);
        if (started_) return;
        started_ = true;
        thread_ = std::thread([this] { run(); });
    }

    // Waits for the load started aside, or loads now when none was.
    void finish() {
        std::unique_lock held(lock_);
        if (!started_) {
            started_ = true;
            held.unlock();
            run();
            return;
        }
        done_.wait(held, [&] { return finished_; });
        if (thread_.joinable()) thread_.join();
    }

    const GeoFunctions& functions() {
        finish();
        if (failure_) std::rethrow_exception(failure_);
        return *functions_;
    }

private:
    void run() {
        const GeoFunctions* functions = nullptr;
        std::exception_ptr failure;
        try {
            functions = loadAndPrepare();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard guard(lock_);
        functions_ = functions;
        failure_ = failure;
        finished_ = true;
        done_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable done_;
    bool started_ = false, finished_ = false;
    const GeoFunctions* functions_ = nullptr;
    std::exception_ptr failure_;
    std::thread thread_;
};

Loading& loading() {
    static Loading one;
    return one;
}

}  // namespace

GeoFunctionsPreload::GeoFunctionsPreload() { loading().startAside(); }

GeoFunctionsPreload::~GeoFunctionsPreload() { loading().finish(); }

const GeoFunctions& geoFunctions() { return loading().functions(); }

}  // namespace quorvel
