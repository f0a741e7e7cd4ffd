/*
 * Lists the names of a folder's regular files that fit a wildcard pattern. Matching and sorting
 * both ignore case through the same per-character lowering, while the names returned keep their
 * own spelling.
 */
#include "folder_listing.h"

#include "error.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace quorvel {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool matchFrom(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one back-track point: linear in practice.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes after
            // it: for "aab" against "*ab", the star first takes nothing, fails at the second "a",
            // then takes the first "a" and succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // With the name used up, only stars may remain: "ab*" fits "ab", but "ab?" does not.
    return p == pattern.size();
}

}  // namespace

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    if (matchFrom(name, pattern)) return true;
    // A name without a dot may also fit a pattern ending in ".*": "README" fails "*.*", then fits
    // the "*" left after the cut.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return matchFrom(name, pattern.substr(0, pattern.size() - 2));
    return false;
}

std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) throw systemError(ec.value());
    std::vector<std::string> names;
    for (const auto& entry : it) {
        std::error_code typeError;
        // An entry whose type cannot be read is skipped, so it does not end the listing.
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (matchesPattern(name, pattern)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = toLowerAscii(a), lb = toLowerAscii(b);
        // Names differing only in case are ordered by their bytes, "Map" before "map", so the
        // result does not depend on the order the folder gives them.
        return la != lb ? la < lb : a < b;
    });
    return names;
}

}  // namespace quorvel
