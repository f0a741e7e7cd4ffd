#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

// Runs items 0 to count - 1 on up to `threads` threads, this one among them, each thread
// taking the next item not yet taken: `begin()` once a thread, whose result (its own
// state: a file handle, a buffer) is handed to each of its items as `item(state, i)`.
// The first exception any thread throws stops the items not yet taken, and is thrown
// here once every thread has ended.
template <class Begin, class Item>
void sideBySide(std::size_t count, std::size_t threads, Begin&& begin, Item&& item) {
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            auto state = begin();
            for (std::size_t i; (i = next++) < count;) item(state, i);
        } catch (...) {
            const std::lock_guard guard(failing);
            if (!failure) failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < std::max<std::size_t>(1, std::min(threads, count)); ++t) others.emplace_back(work);
    work();
    for (std::thread& thread : others) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvel
