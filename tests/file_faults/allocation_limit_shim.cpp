// Preloaded into a tool (LD_PRELOAD) to give it a machine whose memory runs out at the
// first large allocation: any malloc, calloc or aligned_alloc of more than
// $QUORVEL_SHIM_LARGEST_ALLOCATION
// bytes fails, as it does under a memory limit, but at a size the test chooses rather
// than one that depends on how much the libraries map. Not for sanitizer builds, whose
// allocator this would bypass.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace {

bool tooLarge(std::size_t bytes) {
    static const char* limit = std::getenv("QUORVEL_SHIM_LARGEST_ALLOCATION");
    return limit && bytes > std::strtoull(limit, nullptr, 10);
}

}  // namespace

extern "C" {

void* malloc(std::size_t bytes) {
    if (tooLarge(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(bytes);
}

void* calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    if (tooLarge(count * size)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) {
    if (tooLarge(bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_memalign(alignment, bytes);
}

}  // extern "C"
