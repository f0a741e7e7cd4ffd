#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// File names cross between Qt and the rest of the program without losing a byte. A
// name is decoded as UTF-8; each byte that is not part of valid UTF-8 is carried as the
// lone code unit U+DC80 + (byte - 0x80), which no valid text holds, and encoding turns
// it back into that byte. Qt's own conversions would replace such a byte with U+FFFD,
// and the name would then open, or create, another file.
QString qtName(std::string_view bytes);
std::string localName(const QString& name);

inline QString qtPath(const std::filesystem::path& path) { return qtName(path.native()); }
inline std::filesystem::path localPath(const QString& name) { return localName(name); }

// The command line as given, each argument decoded as qtName does.
QStringList commandLineArguments(int argc, const char* const argv[]);

}  // namespace quorvel
