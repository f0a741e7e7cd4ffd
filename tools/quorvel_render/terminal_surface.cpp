/*
 * Forwards captions and errors to the base image surface and echoes captions to an optional
 * terminal, with lineOpen_ recording whether a newline is still owed.
 */
#include "terminal_surface.h"

namespace quorvel {

TerminalSurface::TerminalSurface(int width, int height, std::ostream* terminal)
    : ImageSurface(width, height), terminal_(terminal) {}

void TerminalSurface::ShowProgress(const std::string& text) {
    ImageSurface::ShowProgress(text);
    if (!terminal_) return;
    // Captions only grow (" 9%" to " 10%"), so a carriage return alone overwrites them.
    *terminal_ << '\r' << text << std::flush;
    lineOpen_ = true;
}

void TerminalSurface::ShowErrorMessage(const std::string& text) {
    // Comes first so that later terminal output does not run on from the caption.
    endProgressLine();
    ImageSurface::ShowErrorMessage(text);
}

void TerminalSurface::endProgressLine() {
    if (!lineOpen_) return;
    *terminal_ << '\n' << std::flush;
    lineOpen_ = false;
}

}  // namespace quorvel
