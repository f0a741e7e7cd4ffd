#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <cstdio>
#include <optional>
#include <ostream>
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

// A tool's help or version text written to the standard output out: exit status 0, or 1
// with the reason on err when it could not be written.
int showCommandText(const char* program, std::FILE* out, const std::string& text, std::ostream& err);

// A tool's failure on err, as "program: message" on a line of its own, the message's
// control characters and stray bytes shown escaped (see shownText): a file's name or
// content in it cannot rewrite the terminal.
void reportFailure(const char* program, const std::string& message, std::ostream& err);

// A command line refused: what is wrong, escaped as a failure is, and the usage line on
// err; exit status 2.
int refuseCommandLine(const char* program, const std::string& problem, const std::string& usage, std::ostream& err);

}  // namespace quorvel
