/*
 * Quotes text for a shell, closing and reopening the quotes round an escaped one (it's becomes
 * 'it'\''s'), and reads whole files as text.
 */
#include "shell_command.h"

#include <fstream>
#include <sstream>

namespace quorvel::test {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace quorvel::test
