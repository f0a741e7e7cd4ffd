#include "band_pipeline.h"

#include "picture_rows.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

RowBands RowBands::ofAbout(int rows, std::size_t rowBytes, std::size_t targetBytes) {
    const std::size_t perBand = rowBytes == 0 ? 1 : std::max<std::size_t>(1, targetBytes / rowBytes);
    return {rows, static_cast<int>(std::min<std::size_t>(perBand, static_cast<std::size_t>(std::max(rows, 1))))};
}

BandPipeline::BandPipeline(int bands, int threads)
    : bands_(std::max(bands, 0)),
      threads_(std::clamp(threads > 0 ? threads : availableCores(), 1, std::max(bands_, 1))),
      // Two a thread: a worker that finishes can start on another band while the one
      // before is still being written.
      slotCount_(std::min(2 * threads_, std::max(bands_, 1))) {}

namespace {

enum class BandState : unsigned char { Waiting, Made, Failed };

// What the workers share, under one lock. Each wake-up goes to whoever can go on: a
// freed slot to one worker, the next band to be used to the caller; waking every thread
// at every band costs more than the bands of a BMP take to make.
struct Shared {
    std::mutex lock;
    std::condition_variable workerWakes;
    std::condition_variable callerWakes;
    std::vector<BandState> state;
    std::vector<std::exception_ptr> failure;
    int nextToMake = 0;
    int nextToUse = 0;
    int lowestFailed;  // no band from here on is started
    bool stopped = false;

    bool canStartOne(int bands, int slotCount) const {
        return !stopped && nextToMake < bands && nextToMake < lowestFailed && nextToMake < nextToUse + slotCount;
    }
    bool nothingLeftToStart(int bands) const { return stopped || nextToMake >= bands || nextToMake >= lowestFailed; }
};

// Makes band `band` with the lock released, and records how it went.
void makeOne(Shared& shared, std::unique_lock<std::mutex>& held, const BandPipeline::Make& make, int band,
             int slot, int worker, bool stopAtFailure) {
    held.unlock();
    std::exception_ptr failure;
    try {
        make(band, slot, worker);
    } catch (...) {
        failure = std::current_exception();
    }
    held.lock();
    if (failure) {
        shared.state[band] = BandState::Failed;
        shared.failure[band] = failure;
        if (stopAtFailure) shared.lowestFailed = std::min(shared.lowestFailed, band);
    } else {
        shared.state[band] = BandState::Made;
    }
    if (band == shared.nextToUse) shared.callerWakes.notify_one();
}

}  // namespace

void BandPipeline::run(const Make& make, const Use& use, Reported reported,
                       const std::function<void()>& running) const {
    const bool stopAtFailure = reported == Reported::LowestBand;
    Shared shared;
    shared.state.assign(bands_, BandState::Waiting);
    shared.failure.resize(bands_);
    shared.lowestFailed = bands_;

    auto worker = [&](int number) {
        std::unique_lock held(shared.lock);
        for (;;) {
            shared.workerWakes.wait(held, [&] {
                return shared.canStartOne(bands_, slotCount_) || shared.nothingLeftToStart(bands_);
            });
            if (!shared.canStartOne(bands_, slotCount_)) return;
            const int band = shared.nextToMake++;
            makeOne(shared, held, make, band, band % slotCount_, number, stopAtFailure);
        }
    };

    std::vector<std::jthread> helpers;
    auto stopAll = [&] {
        {
            std::lock_guard guard(shared.lock);
            shared.stopped = true;
        }
        shared.workerWakes.notify_all();
        helpers.clear();  // joins
    };
    try {
        helpers.reserve(threads_ - 1);
        for (int number = 1; number < threads_; ++number) helpers.emplace_back(worker, number);
        if (running) running();

        std::exception_ptr failure;  // once set, bands are only made, not used
        std::unique_lock held(shared.lock);
        while (shared.nextToUse < bands_) {
            const int band = shared.nextToUse;
            if (shared.state[band] != BandState::Waiting) {
                if (shared.state[band] == BandState::Failed) {
                    failure = shared.failure[band];
                    if (stopAtFailure) break;
                } else if (!failure) {
                    held.unlock();
                    use(band, band % slotCount_);
                    held.lock();
                }
                ++shared.nextToUse;
                shared.workerWakes.notify_one();  // a slot is free again
            } else if (shared.canStartOne(bands_, slotCount_)) {
                // Nothing to write yet: the caller makes a band too.
                const int next = shared.nextToMake++;
                makeOne(shared, held, make, next, next % slotCount_, 0, stopAtFailure);
            } else {
                shared.callerWakes.wait(held);
            }
        }
        held.unlock();
        stopAll();
        if (failure) std::rethrow_exception(failure);
    } catch (...) {
        stopAll();
        throw;
    }
}

}  // namespace quorvel
