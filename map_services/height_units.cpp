/*
 * Turns a unit's name into a factor to metres: the spelling is first reduced to one plain form,
 * then compared with a fixed table, so that one entry serves many spellings.
 */
#include "height_units.h"

#include <cctype>
#include <string>

namespace quorvel {
namespace {

// The unit's name in lower case, its underscores and hyphens as single blanks.
std::string plainUnit(const char* unit) {
    std::string text;
    for (const char* c = unit ? unit : ""; *c; ++c) {
        // std::tolower is undefined for negative values, which a plain char above 127 may be,
        // hence the cast to unsigned char.
        const char ch = *c == '_' || *c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        // Leading blanks and repeats are dropped here, a trailing one after the loop: "
        // US_survey--Foot " becomes "us survey foot".
        if (ch == ' ' && (text.empty() || text.back() == ' ')) continue;
        text += ch;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::optional<double> metresPerUnit(const char* unit) {
    // Names must be written as plainUnit returns them, or they never match.
    static const struct {
        const char* name;
        double metres;
    } units[] = {
        {"", 1},
        {"m", 1},
        {"metre", 1},
        {"metres", 1},
        {"meter", 1},
        {"meters", 1},
        {"km", 1000},
        {"kilometre", 1000},
        {"kilometres", 1000},
        {"kilometer", 1000},
        {"kilometers", 1000},
        {"ft", 0.3048},
        {"foot", 0.3048},
        {"feet", 0.3048},
        {"international foot", 0.3048},
        {"international feet", 0.3048},
        {"us ft", 1200.0 / 3937},
        {"ftus", 1200.0 / 3937},
        {"us survey foot", 1200.0 / 3937},
        {"us survey feet", 1200.0 / 3937},
        {"survey foot", 1200.0 / 3937},
        {"survey feet", 1200.0 / 3937},
    };
    const std::string plain = plainUnit(unit);
    for (const auto& known : units)
        if (plain == known.name) return known.metres;
    return std::nullopt;
}

}  // namespace quorvel
