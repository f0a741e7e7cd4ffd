#pragma once

namespace quorvel {

// The program's title: the application's name, and the title of every message box that
// names none of its own.
inline constexpr const char* ProgramTitle = "Quorvel";

// The window's caption: "Quorvel - v 0.25  -  Reading data from etopo5.raw". Its version
// is the program's own and does not follow the package's numbering.
inline constexpr const char* CaptionStart = "Quorvel - v ";
inline constexpr const char* CaptionVersion = "0.25";
inline constexpr const char* CaptionReading = "  -  Reading data from ";

// The About box keeps the version it has always shown, not the caption's.
inline constexpr const char* AboutVersion = "Quorvel v 0.20";

inline constexpr const char* HelpViewerTitle = "Quorvel Help";

}  // namespace quorvel
