#pragma once

#include <cstddef>
#include <memory>

namespace quorvel {

struct FreeLarge {
    void operator()(void* memory) const noexcept;
};
using LargeMemory = std::unique_ptr<void, FreeLarge>;

// Memory for a large picture. Faulting millions of pixels in 4 KiB pages costs a third
// of a drawing pass, so from 2 MiB on it asks the kernel for huge pages where it has
// them. Throws std::bad_alloc when there is none.
LargeMemory allocateLarge(std::size_t bytes);

}  // namespace quorvel
