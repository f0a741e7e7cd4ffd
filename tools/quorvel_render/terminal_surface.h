#pragma once

#include "image_surface.h"

#include <ostream>

namespace quorvel {

// The in-memory picture, with the drawing pass's progress captions shown on one
// overwritten line of a terminal. Without a terminal the captions go nowhere, so a
// log or a pipe gets only what matters: the error, if there is one.
class TerminalSurface final : public ImageSurface {
public:
    TerminalSurface(int width, int height, std::ostream* terminal);

    void ShowProgress(const std::string& text) override;
    void ShowErrorMessage(const std::string& text) override;

    // Ends the progress line, so that what follows starts on a line of its own.
    void endProgressLine();

private:
    std::ostream* terminal_;
    bool lineOpen_ = false;
};

}  // namespace quorvel
