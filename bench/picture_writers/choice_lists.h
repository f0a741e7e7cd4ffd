#pragma once

// The command lines of the tools that try every combination of choices: an elevation
// file, then options that each take a comma-separated list.

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::bench {

inline std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

// Sets each option given ("--levels 1,6") in lists, which holds the defaults. False,
// with the reason on stderr, for anything else.
inline bool readChoiceLists(int argc, char** argv, std::map<std::string, std::string>& lists) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s ELEVATION_FILE", argv[0]);
        for (const auto& [option, value] : lists) std::fprintf(stderr, " [%s %s]", option.c_str(), value.c_str());
        std::fprintf(stderr, "\n");
        return false;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const auto found = lists.find(argv[i]);
        if (found == lists.end()) {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
            return false;
        }
        found->second = argv[i + 1];
    }
    return true;
}

}  // namespace quorvel::bench
