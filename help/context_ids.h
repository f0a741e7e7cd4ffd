#pragma once

#include "map_settings.h"

#include <cstdint>
#include <filesystem>

class QWidget;

namespace quorvel {

// The owner handle of a window, as the help routines record it.
std::int32_t helpOwnerHandle(QWidget* window);

// Records the owner and points the help file at the program's folder.
void SetHelpFile(MapSettings& settings, std::int32_t handle);
// Tells the help viewer this owner no longer needs it.
void QuitHelp(MapSettings& settings);
// The Help menu: entry 0 opens the help file at its contents, entry 1 the About box.
void m_help_Click(MapSettings& settings, QWidget* parent, std::int16_t index);

}  // namespace quorvel
