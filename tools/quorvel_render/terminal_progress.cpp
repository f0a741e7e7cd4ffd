#include "terminal_progress.h"

namespace quorvel {

void TerminalProgress::show(const std::string& caption) {
    if (!terminal_ || caption == shown_) return;
    // Captions only grow (" 9%" to " 10%"), so a carriage return alone overwrites them.
    *terminal_ << '\r' << caption << std::flush;
    shown_ = caption;
    lineOpen_ = true;
}

void TerminalProgress::endLine() {
    if (!lineOpen_) return;
    *terminal_ << '\n' << std::flush;
    lineOpen_ = false;
}

}  // namespace quorvel
