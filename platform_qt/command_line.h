#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <cstdio>
#include <optional>
#include <string>

namespace quorvel {

// The first of options that the command line gives more than once, by its long name:
// an option that takes one value given twice is more likely a slip than a wish, and
// which of the two would count is not plain.
std::optional<QString> repeatedOption(const QCommandLineParser& parser,
                                      const QList<QCommandLineOption>& options);

// Writes text to out and flushes it; false, with errno, when any of it could not be
// written (a full disk, a closed pipe), so that help and version into /dev/full fail.
bool writeWhole(std::FILE* out, const std::string& text);

}  // namespace quorvel
