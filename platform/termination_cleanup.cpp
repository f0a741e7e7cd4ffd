#include "termination_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A fixed table, so that the handler only reads memory that is always there; a slot's
// name is complete before its state says so.
constexpr int Free = 0, Filling = 1, Named = 2;
struct Slot {
    std::atomic<int> state{Free};
    char path[4096];
};
Slot slots[32];

// The number of TerminationHeld sections alive, and Ending once the process is being
// ended: from then on no section opens, so no name is made that would not be removed.
constexpr int Ending = 1 << 30;
std::atomic<int> held{0};
std::atomic<int> deferredSignal{0};

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

void removeRegistered() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Named) ::unlink(slot.path);
}

// Ends the process with sig unless a section is open (its end will) or another thread
// already does.
void endUnlessHeld(int sig) noexcept {
    int now = held.load();
    do {
        if (now != 0) return;
    } while (!held.compare_exchange_weak(now, Ending));
    removeRegistered();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminationSignal(int sig) {
    const int savedErrno = errno;
    deferredSignal.store(sig);
    endUnlessHeld(sig);
    errno = savedErrno;
}

void installHandlers() noexcept {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : Signals) {
            struct sigaction current {};
            if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction handler {};
            handler.sa_handler = onTerminationSignal;
            sigemptyset(&handler.sa_mask);
            for (int other : Signals) sigaddset(&handler.sa_mask, other);
            // A signal that only is noted must not make the interrupted call fail.
            handler.sa_flags = SA_RESTART;
            ::sigaction(sig, &handler, nullptr);
        }
    });
}

}  // namespace

bool registerTemporary(const std::filesystem::path& path) noexcept {
    const std::string& name = path.native();
    if (name.size() >= sizeof(Slot::path)) return false;
    for (Slot& slot : slots) {
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slot.path, name.c_str(), name.size() + 1);
        slot.state.store(Named);
        return true;
    }
    return false;
}

void unregisterTemporary(const std::filesystem::path& path) noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Named && path.native() == slot.path) {
            slot.state.store(Free);
            return;
        }
}

TerminationHeld::TerminationHeld() noexcept {
    // Before the first name is made: a signal at its default would end the process
    // between the making and the registering, and leave the name behind.
    installHandlers();
    int now = held.load();
    for (;;) {
        // The process is being ended by another thread, which removes every name
        // registered so far: nothing more may be made, and the end is a moment away.
        while (now & Ending) {
            ::pause();
            now = held.load();
        }
        if (held.compare_exchange_weak(now, now + 1)) return;
    }
}

TerminationHeld::~TerminationHeld() {
    if (held.fetch_sub(1) - 1 != 0) return;
    if (const int sig = deferredSignal.load()) endUnlessHeld(sig);
}

}  // namespace quorvel
