#pragma once

#include <filesystem>

namespace quorvel {

// Temporary files that a termination signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) must not
// leave behind. While a name is registered, such a signal removes the file before the
// process ends with that signal's own status, as it would have without a handler. The
// handler is set when the first TerminationHeld section opens, for each of those signals
// the program left at its default; one the program or its parent ignores (nohup) stays
// ignored.
//
// Names are made and registered, and renamed away and unregistered, inside a
// TerminationHeld section, so that no signal falls between the two.

// Registers path; false when it cannot be (too many at once, too long a name).
bool registerTemporary(const std::filesystem::path& path) noexcept;
void unregisterTemporary(const std::filesystem::path& path) noexcept;

// While one lives, in any thread, a termination signal only is noted; the last section
// to end removes the registered files and ends the process with it. So several renames
// that belong together all happen, or none; the section is meant to last microseconds.
class TerminationHeld {
public:
    TerminationHeld() noexcept;
    ~TerminationHeld();
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;
};

}  // namespace quorvel
