#pragma once

#include <ostream>
#include <string>

namespace quorvel {

// The drawing's progress captions on one overwritten line of a terminal. Without a
// terminal the captions go nowhere, so a log or a pipe gets only what matters: the
// error, if there is one.
class TerminalProgress {
public:
    explicit TerminalProgress(std::ostream* terminal) : terminal_(terminal) {}

    void show(const std::string& caption);
    // Ends the progress line, so that what follows starts on a line of its own.
    void endLine();

private:
    std::ostream* terminal_;
    std::string shown_;
    bool lineOpen_ = false;
};

}  // namespace quorvel
