#include "geo_functions.h"

#include "program_module.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace quorvel {
namespace {

const GeoFunctions& loadModule() {
    return programModuleFunctions<GeoFunctions>(QUORVEL_GEO_MODULE_NAME, "quorvel_geo_functions",
                                                "GDAL's part of the program");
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
