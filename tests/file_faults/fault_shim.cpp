// Preloaded into a tool (LD_PRELOAD) to give its disk the faults and the slowness a real
// one has at a chosen moment, which no real file system offers on cue. Each is asked
// for by an environment variable:
//   QUORVEL_SHIM_STALL=CALL[:N]  the Nth call (default the first) of fdatasync, linkat or
//       flock, or the Nth rename of a temporary ".quorvel-" file, first makes the file
//       $QUORVEL_SHIM_READY, then waits until $QUORVEL_SHIM_GO exists (at most a minute),
//       then goes on: a flush or a rename that takes as long as the test wants.
//   QUORVEL_SHIM_FAIL_RENAME=N   the Nth rename of a temporary file fails with EIO.
//   QUORVEL_SHIM_NO_TMPFILE=1    the file system has no files without a name (O_TMPFILE).
//   QUORVEL_SHIM_FLOCK_MARK=F    each flock first makes the file F.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void touch(const char* file) {
    static auto realOpen = next<int (*)(const char*, int, ...)>("open");
    const int fd = realOpen(file, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

bool exists(const char* file) {
    struct stat info {};
    return ::stat(file, &info) == 0;
}

// Whether this is the call the stall was asked for.
bool stallsAt(const char* call, std::atomic<int>& calls) {
    const char* asked = setting("QUORVEL_SHIM_STALL");
    const std::size_t length = std::strlen(call);
    if (!asked || std::strncmp(asked, call, length) != 0 || (asked[length] != '\0' && asked[length] != ':'))
        return false;
    const int which = asked[length] == ':' ? std::atoi(asked + length + 1) : 1;
    return ++calls == which;
}

void stall() {
    if (const char* ready = setting("QUORVEL_SHIM_READY")) touch(ready);
    const char* go = setting("QUORVEL_SHIM_GO");
    for (int waited = 0; waited < 12000 && !(go && exists(go)); ++waited) {
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

bool isTemporary(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash ? slash + 1 : path, ".quorvel-", 9) == 0;
}

std::atomic<int> fdatasyncCalls{0}, linkatCalls{0}, flockCalls{0}, renameStalls{0}, renameFailures{0};

}  // namespace

extern "C" {

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    if (stallsAt("fdatasync", fdatasyncCalls)) stall();
    return real(fd);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (stallsAt("linkat", linkatCalls)) stall();
    return real(fromFolder, from, toFolder, to, flags);
}

int flock(int fd, int operation) {
    static auto real = next<int (*)(int, int)>("flock");
    if (const char* mark = setting("QUORVEL_SHIM_FLOCK_MARK")) touch(mark);
    if (stallsAt("flock", flockCalls)) stall();
    return real(fd, operation);
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    if (isTemporary(from)) {
        if (stallsAt("rename", renameStalls)) stall();
        const char* fail = setting("QUORVEL_SHIM_FAIL_RENAME");
        if (fail && ++renameFailures == std::atoi(fail)) {
            errno = EIO;
            return -1;
        }
    }
    return real(from, to);
}

// The tools open a file without a name through open(); open64 is the same call.
int open(const char* path, int flags, ...) {
    static auto real = next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && setting("QUORVEL_SHIM_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

}  // extern "C"
