#pragma once

#include "map_settings.h"

#include <cstdint>
#include <string>

class QWidget;

namespace quorvel {

// The Help menu and the help file behind it: where the file lies, the window that owns
// the viewer, and the menu's two entries (the module ContextIDs).

inline constexpr const char* HelpFileName = "Quorvel.HLP";

// The owner handle of a window, as the help routines record it: a small number that
// stays the same for the window as long as it lives.
std::int32_t helpOwnerHandle(QWidget* window);

// The help file in folder. A separator is put in between unless the folder already ends
// in one (a root folder); blanks around the folder are ignored for that test only.
std::string helpFilePathFor(const std::string& folder);
// The help file path SetHelpFile chose; empty before it ran.
const std::string& helpFilePath();

// Records the owner and points the help file at the program's folder.
void SetHelpFile(MapSettings& settings, std::int32_t handle);
// Tells the help viewer this owner no longer needs it.
void QuitHelp(MapSettings& settings);
// The Help menu's entries (m_help_Click): entry 0 opens the help file at its contents,
// entry 1 the About box; other indices do nothing.
void showHelpEntry(MapSettings& settings, QWidget* parent, std::int16_t index);

}  // namespace quorvel
