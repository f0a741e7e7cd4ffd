/*
 * Helpers the command-line tools share: finding an option given twice, and writing a text or a
 * complaint with the exit status that goes with it.
 */
#include "command_line.h"

#include "error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

std::optional<QString> repeatedOption(const QCommandLineParser& parser,
                                      const QList<QCommandLineOption>& options) {
    const QStringList found = parser.optionNames();
    for (const QCommandLineOption& option : options) {
        qsizetype times = 0;
        // The parser lists a name once for each time it was given, as it was spelled, so a short
        // and a long spelling of one option add up to 2.
        for (const QString& name : found) times += option.names().contains(name) ? 1 : 0;
        if (times > 1) return option.names().back();
    }
    return std::nullopt;
}

bool writeWhole(std::FILE* out, const std::string& text) {
    // Cleared so that showCommandText cannot print a reason left by an earlier call.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The flush runs even after a short write.
    return std::fflush(out) == 0 && written && !std::ferror(out);
}

int showCommandText(const char* program, std::FILE* out, const std::string& text, std::ostream& err) {
    if (writeWhole(out, text)) return 0;
    err << program << ": cannot write to the standard output"
        << (errno ? std::string(": ") + std::strerror(errno) : std::string()) << '\n';
    return 1;
}

void reportFailure(const char* program, const std::string& message, std::ostream& err) {
    err << program << ": " << shownText(message) << '\n';
}

int refuseCommandLine(const char* program, const std::string& problem, const std::string& usage, std::ostream& err) {
    reportFailure(program, problem, err);
    err << usage << '\n';
    return 2;
}

}  // namespace quorvel
