/*
 * Takes small blocks from malloc and large ones from aligned_alloc; std::free releases both, so
 * one deleter serves.
 */
#include "large_allocation.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace quorvel {

namespace {

constexpr std::size_t HugePage = 2u << 20;

}  // namespace

void FreeLarge::operator()(void* memory) const noexcept { std::free(memory); }

LargeMemory allocateLarge(std::size_t bytes) {
    // malloc(0) may return null, which would pass for a failed allocation.
    bytes = std::max<std::size_t>(bytes, 1);
    const bool huge = bytes >= HugePage;
    // Rounds up to whole huge pages: 3 MiB becomes 4 MiB, exactly 2 MiB stays.
    const std::size_t rounded = huge ? (bytes + HugePage - 1) / HugePage * HugePage : bytes;
    void* memory = huge ? std::aligned_alloc(HugePage, rounded) : std::malloc(rounded);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (huge) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return LargeMemory(memory);
}

}  // namespace quorvel
