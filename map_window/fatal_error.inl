#pragma once

#include "map_surface.h"

#include <new>

namespace quorvel {

template <typename F>
void runHandler(F&& handler) noexcept {
    try {
        handler();
    } catch (const DrawingAbandoned&) {
    } catch (const std::exception& error) {
        reportFatalError(error);
    }
}

}  // namespace quorvel
