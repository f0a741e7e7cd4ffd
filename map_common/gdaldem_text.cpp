// gdaldem's colour text: "HEIGHT R G B [A]" or "HEIGHT NAME [A]", fields between blanks,
// tabs, commas or colons, as GDAL splits them. GDAL itself turns the checked entries into
// colours; this side refuses what GDAL would misread in silence, hands GDAL the entries
// as read here, and describes the key.

#include "colour_names.h"
#include "colour_table_parts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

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
    // What GDAL is given: the entries as checked, for GDAL reads a comment's words as
    // numbers ("0 red # sea" as an alpha of 0) and has line ends of its own.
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

ColourTableKey gdaldemKey(const ColourTableFile::Table& table, HeightRange grid) {
    struct Point {
        double height;
        Rgb colour;
    };
    std::vector<Point> points;
    for (const GdaldemEntry& e : table.entries) {
        // As GDAL places a percentage: min + P/100 x (max - min), in doubles.
        const double height =
            e.percent ? grid.lowest + e.value / 100.0 * (static_cast<double>(grid.highest) - grid.lowest) : e.value;
        points.push_back({height, e.colour});
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.height < b.height; });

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
