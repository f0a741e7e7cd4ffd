#pragma once

#include <exception>

namespace quorvel {

// Ends the process where it stands, also from inside a drawing pass: nothing is
// unwound, so no half-finished pass can run on into a window that is going away.
[[noreturn]] void endProgramNow(int exitCode);

// An error no routine handles: shows its number and text in a message box, then ends
// the program.
[[noreturn]] void reportFatalError(const std::exception& error);

// Runs a handler at the boundary of the event loop, which no exception may cross. A
// drawing given up because its window closed ends quietly; anything else is fatal.
template <typename F>
void runHandler(F&& handler) noexcept;

}  // namespace quorvel

#include "fatal_error.inl"
