/*
 * Records the calls made on a drawing surface as lines of text, in order, for tests to compare.
 * Plots go to a capped list instead, and plots, progress and error texts are also passed on to
 * ImageSurface.
 */
#include "recording_surface.h"

#include <utility>

namespace quorvel::test {

namespace {

// The commands by the names of their controls.
std::string nameOf(MapCommand command) {
    switch (command) {
    case MapCommand::DrawMap: return "m_drawmap";
    case MapCommand::SaveMap: return "m_savemap";
    case MapCommand::MapSize: return "m_scale";
    case MapCommand::WorldMapType: return "m_long";
    case MapCommand::AddGrid: return "m_g";
    case MapCommand::ColourScheme: return "m_colours";
    }
    return "?";
}

}  // namespace

void RecordingSurface::PlotPoint(float x, float y, std::uint32_t colour) {
    // The count rises for every plot, kept or not: with a limit of 2 the third is counted and
    // drawn but not stored.
    if (plotCount_++ < plotLimit_) plots_.push_back({x, y, colour});
    ImageSurface::PlotPoint(x, y, colour);
}

void RecordingSurface::SetBusyPointer(bool busy) {
    calls_.push_back(busy ? "SetBusyPointer true" : "SetBusyPointer false");
}

void RecordingSurface::ShowProgress(const std::string& text) {
    calls_.push_back("ShowProgress " + text);
    ImageSurface::ShowProgress(text);
}

void RecordingSurface::SetMenuEnabled(MapCommand command, bool enabled) {
    calls_.push_back("SetMenuEnabled " + nameOf(command) + (enabled ? " true" : " false"));
}

void RecordingSurface::ProcessPendingEvents() {
    calls_.push_back("ProcessPendingEvents");
    // The action leaves the member before it runs, so a nested call from inside it cannot start it
    // again.
    if (atFirstEvents_) std::exchange(atFirstEvents_, nullptr)();
}

void RecordingSurface::ShowErrorMessage(const std::string& text) {
    calls_.push_back("ShowErrorMessage " + text);
    ImageSurface::ShowErrorMessage(text);
}

std::vector<std::string> RecordingSurface::stateCalls() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 makes rfind a prefix test, whatever text follows.
    // "SetBusyPointer false" is kept.
    for (const auto& c : calls_)
        if (c.rfind("ShowProgress", 0) != 0 && c != "ProcessPendingEvents" &&
            c != "SetBusyPointer true")
            out.push_back(c);
    return out;
}

}  // namespace quorvel::test
