#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace quorvel {

// File names cross between Qt and the rest of the program in the system's own
// encoding, so that a name Qt was given opens the very file it names, and back.
inline std::filesystem::path localPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

inline QString qtPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace quorvel
