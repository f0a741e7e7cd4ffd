// gdaldem's colour text: "HEIGHT R G B [A]" or "HEIGHT NAME [A]", fields between blanks,
// tabs, commas or colons, as GDAL splits them. What GDAL would misread in silence is
// refused; the entries checked are coloured by GDAL's own rule for color-relief (the
// version Debian 12 ships), so that a table paints as gdaldem paints it without GDAL
// being loaded.

#include "colour_names.h"
#include "colour_table_parts.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

std::vector<std::string_view> gdaldemFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == ':') {
            if (i > start) fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// A height as GDAL reads it, but only when the whole field is a number.
std::optional<double> decimalValue(std::string_view field) {
    try {
        if (!parseDecimal(field)) return std::nullopt;
    } catch (const FractionOverflow&) {
        // More digits than an exact fraction holds; a double still reads them.
    }
    double value = 0;
    const char* first = field.data() + (field.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(first, field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

bool isWholeNumber(std::string_view field) {
    return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int colourLevel(std::string_view field, const char* what) {
    if (!isWholeNumber(field)) {
        if (decimalValue(field)) throw LineFault{std::string(what) + " " + inQuotes(field) + " is not a whole number"};
        throw LineFault{std::string(what) + " " + inQuotes(field) + " is not a number"};
    }
    const std::string_view digits = field.substr(std::min(field.find_first_not_of('0'), field.size() - 1));
    if (digits.size() > 3 || std::stoi(std::string(digits)) > 255)
        throw LineFault{std::string(what) + " " + std::string(field) + " is outside 0-255"};
    return std::stoi(std::string(digits));
}

// Where GDAL places an entry: a percentage at min + P/100 x (max - min), in doubles.
double entryHeight(const GdaldemEntry& entry, HeightRange grid) {
    if (!entry.percent) return entry.value;
    return grid.lowest + entry.value / 100.0 * (static_cast<double>(grid.highest) - grid.lowest);
}

struct Point {
    double height;
    Rgb colour;
};

// The entries at their heights, as GDAL orders them: by height, equal ones in file order.
std::vector<Point> pointsOf(const ColourTableFile::Table& table, HeightRange grid) {
    std::vector<Point> points;
    for (const GdaldemEntry& e : table.entries) points.push_back({entryHeight(e, grid), e.colour});
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.height < b.height; });
    return points;
}

// GDAL moves entries of one height apart by a few units of the last place before it
// looks heights up: each run between two other heights is spread around its height in
// proportion to the gaps beside it, when they are wide enough; a run at the top end
// stays as it is. Which entry a height meets depends on those last places, so the
// operations are GDAL's, in its order.
void spreadEqualHeights(std::vector<Point>& points) {
    std::size_t second = 0;  // the second entry of the run being passed, 0 outside one
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double previous = points[i - 1].height, current = points[i].height;
        if (second == 0 && current == previous) {
            second = i;
        } else if (second != 0 && current != previous) {
            double total = current - previous, left = 0.0;
            if (second >= 2) {
                const double lower = points[second - 2].height;
                total = current - lower;
                left = previous - lower;
            }
            const int count = static_cast<int>(i - second + 1);
            if (total > std::abs(previous) * count * DBL_EPSILON) {
                double multiplier = 0.5 - count * left / total;
                for (std::size_t j = second - 1; j < i; ++j) {
                    points[j].height += (std::abs(previous) * multiplier) * DBL_EPSILON;
                    multiplier += 1.0;
                }
            }
            second = 0;
        }
    }
}

// GDAL's search: the first entry not below the height, halving as GDAL halves.
std::size_t firstNotBelow(const std::vector<Point>& points, double height) {
    std::size_t lower = 0, upper = points.size() - 1;
    while (upper - lower > 1) {
        const std::size_t middle = (lower + upper) / 2;
        if (points[middle].height >= height)
            upper = middle;
        else
            lower = middle;
    }
    if (height <= points[lower].height) return lower;
    if (height <= points[upper].height) return upper;
    return upper + 1;
}

// Linear between the two entries around the height, each level floored after adding
// 0.45, as GDAL 3.6 rounds it; clamped to the end entries outside them.
Rgb colourAt(const std::vector<Point>& points, double height) {
    const std::size_t i = firstNotBelow(points, height);
    if (i == 0) return points.front().colour;
    if (i == points.size()) return points.back().colour;
    const Point& low = points[i - 1];
    const Point& high = points[i];
    const double ratio = (height - low.height) / (high.height - low.height);
    auto level = [ratio](std::uint8_t from, std::uint8_t to) {
        const int value = static_cast<int>(0.45 + from + ratio * (to - from));
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    };
    return {level(low.colour.red, high.colour.red), level(low.colour.green, high.colour.green),
            level(low.colour.blue, high.colour.blue)};
}

constexpr const char* EntryForms = "an entry is 'HEIGHT R G B [A]' or 'HEIGHT NAME [A]'";

// The colour of one entry's fields after its height.
Rgb entryColour(const std::vector<std::string_view>& fields) {
    const bool numeric = decimalValue(fields[1]).has_value();
    if (numeric) {
        if (fields.size() < 4) throw LineFault{std::string("too few fields: ") + EntryForms};
        if (fields.size() > 5) throw LineFault{std::string("too many fields: ") + EntryForms};
        const int red = colourLevel(fields[1], "red");
        const int green = colourLevel(fields[2], "green");
        const int blue = colourLevel(fields[3], "blue");
        if (fields.size() == 5) colourLevel(fields[4], "alpha");
        return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
    }
    const std::optional<NamedColour> named = gdaldemColourNamed(fields[1]);
    if (!named) throw LineFault{"unknown colour name " + inQuotes(fields[1])};
    if (fields.size() > 3) throw LineFault{std::string("too many fields: ") + EntryForms};
    if (fields.size() == 3) colourLevel(fields[2], "alpha");
    return {named->red, named->green, named->blue};
}

}  // namespace

void parseGdaldemText(ColourTableFile::Table& table) {
    const std::vector<std::string_view> lines = linesOf(table.text);
    // The entries as checked, which gdaldem reads as they are read here: it would read a
    // comment's words as numbers ("0 red # sea" as an alpha of 0) and has line ends of
    // its own.
    std::string checked;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int lineNumber = static_cast<int>(n) + 1;
        std::vector<std::string_view> fields = gdaldemFields(lines[n]);
        if (fields.empty() || fields[0].starts_with('#') || fields[0].starts_with('/')) continue;
        // What follows a '#' is a comment; GDAL would read it as the alpha value.
        const auto comment =
            std::find_if(fields.begin(), fields.end(), [](std::string_view f) { return f.starts_with('#'); });
        fields.erase(comment, fields.end());
        try {
            if (fields.size() < 2) throw LineFault{std::string("too few fields: ") + EntryForms};
            GdaldemEntry entry{0, false, {}, lineNumber};
            const std::string_view height = fields[0];
            // GDAL takes "nv" in any case.
            const bool noData = height.size() == 2 && std::tolower(static_cast<unsigned char>(height[0])) == 'n' &&
                                std::tolower(static_cast<unsigned char>(height[1])) == 'v';
            if (!noData && height.size() > 1 && height.ends_with('%')) {
                const std::optional<double> percent = decimalValue(height.substr(0, height.size() - 1));
                if (!percent) throw LineFault{"not a height or a percentage: " + inQuotes(height)};
                if (*percent < 0 || *percent > 100)
                    throw LineFault{"the percentage " + std::string(height) + " is outside 0-100%"};
                entry.value = *percent;
                entry.percent = true;
            } else if (!noData) {
                const std::optional<double> metres = decimalValue(height);
                if (!metres) throw LineFault{"not a height: " + inQuotes(height)};
                entry.value = *metres;
            }
            entry.colour = entryColour(fields);
            // The grid has no gaps, so the no-data colour is never used.
            if (noData) continue;
            table.entries.push_back(entry);
            for (std::size_t f = 0; f < fields.size(); ++f) checked.append(fields[f]).push_back(f + 1 < fields.size() ? ' ' : '\n');
        } catch (const LineFault& fault) {
            throw ColourFileError(table.fileName, lineNumber, fault.reason);
        }
    }
    if (table.entries.empty()) throw ColourFileError(table.fileName, 0, "it holds no colour entries");
    table.text = std::move(checked);
}

HeightColours gdaldemColours(const ColourTableFile::Table& table, HeightRange grid) {
    std::vector<Point> points = pointsOf(table, grid);
    spreadEqualHeights(points);
    HeightColours colours;
    for (int h = std::numeric_limits<std::int16_t>::min(); h <= std::numeric_limits<std::int16_t>::max(); ++h)
        colours.set(static_cast<std::int16_t>(h), colourValueOf(colourAt(points, h)));
    return colours;
}

ColourTableKey gdaldemKey(const ColourTableFile::Table& table, HeightRange grid) {
    const std::vector<Point> points = pointsOf(table, grid);

    ColourTableKey key;
    // Between two entries GDAL interpolates from the last entry at the lower height to
    // the first at the higher one.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].height > points[i - 1].height)
            key.slices.push_back({points[i - 1].height, points[i].height, points[i - 1].colour, points[i].colour});
    if (key.slices.empty())
        key.slices.push_back({points.back().height, points.back().height, points.back().colour, points.back().colour});
    const bool stepped = std::all_of(key.slices.begin(), key.slices.end(),
                                     [](const ColourTableKey::Slice& s) { return s.lowColour == s.highColour; });
    key.kind = stepped ? ColourTableKey::Kind::Stepped : ColourTableKey::Kind::Continuous;
    if (grid.lowest < points.front().height) key.below = points.front().colour;
    if (grid.highest > points.back().height) key.above = points.back().colour;
    return key;
}

}  // namespace quorvel
