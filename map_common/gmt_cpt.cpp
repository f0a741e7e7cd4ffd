// GMT's colour palette tables: slices "z0 colour z1 colour" (or "z0 r g b z1 r g b"),
// single heights "z colour" for categories, B, F and N lines, COLOR_MODEL comments.
// Heights and colours are checked exactly and held as GMT holds them, so that every
// height gets GMT's own colour.

#include "colour_names.h"
#include "colour_table_parts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// The model settles how colours written as three separate numbers are read; a colour written in
// one field shows its own form.
enum class ColourModel { Rgb, Hsv };

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Cuts at runs of blanks and tabs, so repeated blanks give no empty fields. The loop goes one step
// past the end so that the last field is closed by the same branch as the others. The fields are
// views into the line.
std::vector<std::string_view> blankFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
            if (i > start) fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// Unlike blankFields this keeps empty parts, so the number of parts is one more than the number of
// separators: "1//2" gives three, the middle one empty.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Both bounds are allowed values. The LineFault carries no line number; CptReader::read adds it.
Fraction numberWithin(std::string_view field, const Fraction& low, const Fraction& high, const char* what,
                      const char* range) {
    const std::optional<Fraction> value = parseDecimal(field);
    if (!value) throw LineFault{std::string(what) + " " + inQuotes(field) + " is not a number"};
    if (*value < low || *value > high) throw LineFault{std::string(what) + " " + std::string(field) + " is outside " + range};
    return *value;
}

// A decimal already checked, as GMT reads it: the nearest double, whatever the locale.
double asDouble(std::string_view field) {
    if (field.starts_with('+')) field.remove_prefix(1);
    double value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

// GMT's conversions, in doubles and in its order of operations.
Hsv gmtHsvOf(const std::array<double, 3>& rgb) {
    int most = 0, least = 0;
    for (int i = 1; i < 3; ++i) {
        if (rgb[i] > rgb[most]) most = i;
        if (rgb[i] < rgb[least]) least = i;
    }
    const double spread = rgb[most] - rgb[least];
    const double saturation = rgb[most] == 0.0 ? 0.0 : spread / rgb[most];
    if (saturation == 0.0) return {0.0, 0.0, rgb[most]};
    double hue = 120.0 * most + 60.0 * (rgb[(most + 1) % 3] - rgb[(most + 2) % 3]) / spread;
    if (hue < 0.0) hue += 360.0;
    if (hue > 360.0) hue -= 360.0;
    return {hue, saturation, rgb[most]};
}

std::array<double, 3> gmtRgbOf(const Hsv& c) {
    if (c.saturation == 0.0) return {c.value, c.value, c.value};
    double h = c.hue;
    while (h >= 360.0) h -= 360.0;
    while (h < 0.0) h += 360.0;
    h /= 60.0;
    const int i = static_cast<int>(std::floor(h));
    const double f = h - i;
    const double v = c.value, p = v * (1.0 - c.saturation), q = v * (1.0 - (c.saturation * f)),
                 t = v * (1.0 - (c.saturation * (1.0 - f)));
    std::array<double, 3> rgb{};
    switch (i) {
    case 0: rgb = {v, t, p}; break;
    case 1: rgb = {q, v, p}; break;
    case 2: rgb = {p, v, t}; break;
    case 3: rgb = {p, q, v}; break;
    case 4: rgb = {t, p, v}; break;
    default: rgb = {v, p, q}; break;
    }
    for (double& level : rgb) level = level < 0.0 ? 0.0 : level;
    return rgb;
}

GmtColour fromLevels(double red, double green, double blue) {
    const std::array<double, 3> rgb{red / 255.0, green / 255.0, blue / 255.0};
    return {rgb, gmtHsvOf(rgb)};
}

GmtColour fromHsv(const Hsv& hsv) { return {gmtRgbOf(hsv), hsv}; }

GmtColour rgbOf(std::string_view r, std::string_view g, std::string_view b) {
    for (std::string_view level : {r, g, b}) numberWithin(level, 0, 255, "colour value", "0-255");
    return fromLevels(asDouble(r), asDouble(g), asDouble(b));
}

// A hue of 360 is a hue of 0.
GmtColour hsvOf(std::string_view hField, std::string_view sField, std::string_view vField) {
    numberWithin(hField, 0, 360, "hue", "0-360");
    numberWithin(sField, 0, 1, "saturation", "0-1");
    numberWithin(vField, 0, 1, "value", "0-1");
    return fromHsv({asDouble(hField), asDouble(sField), asDouble(vField)});
}

// Gives -1 for a character that is no hexadecimal digit; colourField tests for that before it
// computes with the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Only the first character of each part is looked at, which keeps hyphenated words and signed
// numbers out. The rest is left to hsvOf, so "120-1-1x" is reported as a bad value rather than as
// an unknown colour name.
bool isHsvTriple(std::string_view field) {
    const std::vector<std::string_view> parts = splitAt(field, '-');
    return parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](std::string_view p) {
               return !p.empty() && (std::isdigit(static_cast<unsigned char>(p[0])) || p[0] == '.');
           });
}

const GmtColour Paper = fromLevels(255, 255, 255);

// One colour in one field, in any of GMT's forms but "-", which the slice's reader takes.
GmtColour colourField(std::string_view field) {
    // A transparency: a map has nothing behind it to show through, so it is left out.
    if (const std::size_t at = field.find('@'); at != std::string_view::npos) {
        numberWithin(field.substr(at + 1), 0, 100, "transparency", "0-100");
        field = field.substr(0, at);
    }
    if (field == "-") return Paper;
    if (field.starts_with('#')) {
        if (field.size() != 7 || !std::all_of(field.begin() + 1, field.end(), [](char c) { return hexDigit(c) >= 0; }))
            throw LineFault{"not a colour: " + inQuotes(field) + " (#rrggbb has six hexadecimal digits)"};
        auto level = [&](std::size_t i) { return hexDigit(field[i]) * 16 + hexDigit(field[i + 1]); };
        return fromLevels(level(1), level(3), level(5));
    }
    if (field.find('/') != std::string_view::npos) {
        const std::vector<std::string_view> parts = splitAt(field, '/');
        if (parts.size() == 3) return rgbOf(parts[0], parts[1], parts[2]);
        if (parts.size() == 4) throw LineFault{"C/M/Y/K colours are not supported: " + inQuotes(field)};
        throw LineFault{"not a colour: " + inQuotes(field)};
    }
    if (isHsvTriple(field)) {
        const std::vector<std::string_view> parts = splitAt(field, '-');
        return hsvOf(parts[0], parts[1], parts[2]);
    }
    if (parseDecimal(field)) {
        numberWithin(field, 0, 255, "grey level", "0-255");
        const double grey = asDouble(field);
        return fromLevels(grey, grey, grey);
    }
    const std::optional<NamedColour> named = gmtColourNamed(field);
    if (!named) throw LineFault{"unknown colour name " + inQuotes(field)};
    return fromLevels(named->red, named->green, named->blue);
}

GmtColour threeNumbers(std::string_view a, std::string_view b, std::string_view c, ColourModel model) {
    return model == ColourModel::Hsv ? hsvOf(a, b, c) : rgbOf(a, b, c);
}

struct Height {
    Fraction exact;
    double z;
};

Height heightField(std::string_view field) {
    const std::optional<Fraction> height = parseDecimal(field);
    if (!height) throw LineFault{"not a height: " + inQuotes(field)};
    return {*height, asDouble(field)};
}

// The model, and whether GMT interpolates in it: for "hsv" and "+HSV" it does, for
// "HSV" it interpolates the HSV colours in RGB.
ColourModel colourModelOf(std::string_view rest, bool& hsvInterpolation) {
    std::size_t i = rest.find_first_not_of(" \t");
    // The equals sign is optional, with or without blanks round it.
    if (i != std::string_view::npos && rest[i] == '=') i = rest.find_first_not_of(" \t", i + 1);
    if (i == std::string_view::npos) throw LineFault{"the COLOR_MODEL comment names no colour model"};
    // When nothing follows the model, find_first_of gives npos; npos - i is still longer than what
    // is left, so substr stops at the end of the text.
    const std::string_view written = rest.substr(i, rest.find_first_of(" \t", i) - i);
    const std::string model = upperCase(written);
    // The case counts only for the bare form, which is why the text as written is compared there:
    // "+hsv" works like "+HSV", but "Hsv" is read as "HSV" and interpolated in RGB.
    hsvInterpolation = model == "+HSV" || written == "hsv";
    if (model == "RGB" || model == "+RGB") return ColourModel::Rgb;
    if (model == "HSV" || model == "+HSV") return ColourModel::Hsv;
    if (model == "CMYK" || model == "+CMYK") throw LineFault{"the colour model CMYK is not supported"};
    throw LineFault{"unknown colour model " + inQuotes(model)};
}

// A slice's or a category's last field may be an annotation flag for a key.
bool isAnnotation(std::string_view field) { return field == "L" || field == "U" || field == "B"; }

// GMT's rounding of a level to a byte: rint, halves to even.
std::uint32_t byteOf(double level) {
    const double scaled = std::nearbyint(level * 255.0);
    return static_cast<std::uint32_t>(std::clamp(scaled, 0.0, 255.0));
}

std::uint32_t valueOf(const std::array<double, 3>& rgb) {
    return byteOf(rgb[0]) | (byteOf(rgb[1]) << 8) | (byteOf(rgb[2]) << 16);
}

Rgb rounded(const GmtColour& c) {
    return {static_cast<std::uint8_t>(byteOf(c.rgb[0])), static_cast<std::uint8_t>(byteOf(c.rgb[1])),
            static_cast<std::uint8_t>(byteOf(c.rgb[2]))};
}

constexpr const char* SliceForms = "a slice is 'z0 colour z1 colour' or 'z0 r g b z1 r g b'";
constexpr const char* Mixed = "a table holds either slices or single heights, not both";

struct CptReader {
    ColourFileError fault(int line, const std::string& reason) const {
        return ColourFileError(table.fileName, line, reason);
    }

    // In an HSV table GMT holds every colour in HSV and makes its RGB from that.
    GmtColour asModel(GmtColour colour) const {
        if (model == ColourModel::Hsv) colour.rgb = gmtRgbOf(colour.hsv);
        return colour;
    }

    void backgroundLine(const std::vector<std::string_view>& fields) {
        GmtColour colour;
        if (fields.size() == 2)
            colour = colourField(fields[1]);
        else if (fields.size() == 4)
            colour = threeNumbers(fields[1], fields[2], fields[3], model);
        else
            throw LineFault{std::string("a ") + std::string(fields[0]) + " line gives one colour"};
        (fields[0] == "B" ? cpt.background : fields[0] == "F" ? cpt.foreground : cpt.nan) = asModel(colour);
    }

    void entryLine(std::vector<std::string_view> fields, int line) {
        if ((fields.size() == 3 || fields.size() == 5 || fields.size() == 9) && isAnnotation(fields.back()))
            fields.pop_back();
        // Field by field, so that a line's first fault is the one reported.
        if (fields.size() == 2) {
            const Height height = heightField(fields[0]);
            return category(height.exact, asModel(colourField(fields[1])), fields[0], line);
        }
        if (fields.size() != 4 && fields.size() != 8)
            throw LineFault{std::string(fields.size() < 8 ? "too few fields: " : "too many fields: ") + SliceForms};
        const std::size_t half = fields.size() / 2;
        const Height low = heightField(fields[0]);
        GmtColour lowColour = half == 2 ? colourField(fields[1]) : threeNumbers(fields[1], fields[2], fields[3], model);
        const Height high = heightField(fields[half]);
        GmtColour highColour =
            half == 2 ? colourField(fields[3]) : threeNumbers(fields[5], fields[6], fields[7], model);
        if (half == 2 && fields[1] == "-") {
            // A slice GMT leaves unpainted shows the paper, whatever its other end says.
            highColour = lowColour;
        } else {
            lowColour = asModel(lowColour);
            // "-" at the top end only: GMT paints the slice flat in its low colour.
            highColour = half == 2 && fields[3] == "-" ? lowColour : asModel(highColour);
        }
        slice(low, lowColour, high, highColour, fields[0], fields[half], line);
    }

    void slice(const Height& low, const GmtColour& lowColour, const Height& high, const GmtColour& highColour,
               std::string_view lowText, std::string_view highText, int line) {
        if (!cpt.categories.empty()) throw LineFault{Mixed};
        if (high.exact <= low.exact)
            throw LineFault{"the slice does not go up: from " + std::string(lowText) + " to " + std::string(highText)};
        if (!cpt.slices.empty()) {
            const Fraction& end = cpt.slices.back().high;
            if (low.exact < end) throw LineFault{"the slice overlaps the one before it, which ends at " + lastHeight};
            if (low.exact > end)
                throw LineFault{"the slice leaves a gap after the one before it, which ends at " + lastHeight};
        }
        cpt.slices.push_back({low.exact, high.exact, low.z, high.z, lowColour, highColour, line});
        lastHeight = highText;
    }

    void category(const Fraction& height, const GmtColour& colour, std::string_view text, int line) {
        if (!cpt.slices.empty()) throw LineFault{Mixed};
        if (!cpt.categories.empty()) {
            const Fraction& before = cpt.categories.back().height;
            if (height == before) throw LineFault{"the height " + std::string(text) + " comes twice"};
            if (height < before)
                throw LineFault{"the heights go down: " + std::string(text) + " after " + lastHeight};
        }
        cpt.categories.push_back({height, colour, line});
        lastHeight = text;
    }

    // The comments GMT acts on: the colour model, a wrapping table and a hinge.
    void commentLine(std::string_view text) {
        if (const std::size_t at = text.find("COLOR_MODEL"); at != std::string_view::npos)
            model = colourModelOf(text.substr(at + 11), cpt.hsvInterpolation);
        else if (text.find("HARD_HINGE") != std::string_view::npos)
            cpt.hardHinge = true;
        else if (text.find("CYCLIC") != std::string_view::npos)
            cpt.cyclic = true;
    }

    void read() {
        const std::vector<std::string_view> lines = linesOf(table.text);
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const int line = static_cast<int>(n) + 1;
            std::string_view text = lines[n];
            // A label after ';' names an entry for a key; the colours are before it.
            text = text.substr(0, text.find(';'));
            const std::size_t first = text.find_first_not_of(" \t");
            try {
                if (first == std::string_view::npos) continue;
                if (text[first] == '#') {
                    commentLine(text);
                    continue;
                }
                const std::vector<std::string_view> fields = blankFields(text);
                if (fields[0] == "B" || fields[0] == "F" || fields[0] == "N")
                    backgroundLine(fields);
                else
                    entryLine(fields, line);
            } catch (const LineFault& f) {
                throw fault(line, f.reason);
            } catch (const FractionOverflow& overflow) {
                throw fault(line, overflow.what());
            }
        }
        if (cpt.slices.empty() && cpt.categories.empty()) throw fault(0, "it holds no colour slices");
        if (!cpt.slices.empty()) {
            const Fraction& bottom = cpt.slices.front().low;
            const Fraction& top = cpt.slices.back().high;
            if (bottom == Fraction(0) && top == Fraction(1)) cpt.scale = CptScale::Unit;
            if (bottom == Fraction(-1) && top == Fraction(1)) cpt.scale = CptScale::Signed;
        }
    }

    ColourTableFile::Table& table;
    CptTable& cpt;
    ColourModel model;
    std::string lastHeight;  // as written, for the messages
};

// A slice on the grid as GMT holds it: its heights in metres and the inverse of its
// span, kept from the table's own span through the stretch as GMT keeps it.
struct PlacedSlice {
    double low, high, inverseSpan;
    const CptSlice* slice;
};

// The slices from..to stretched linearly from zFrom (where the first starts) to zTo,
// in GMT's steps.
void stretch(const CptSlice* from, const CptSlice* to, double zFrom, double zTo, std::vector<PlacedSlice>& out) {
    const double tableFrom = from->lowZ;
    const double scale = (zTo - zFrom) / ((to - 1)->highZ - tableFrom);
    for (const CptSlice* s = from; s != to; ++s)
        out.push_back({zFrom + (s->lowZ - tableFrom) * scale, zFrom + (s->highZ - tableFrom) * scale,
                       1.0 / (s->highZ - s->lowZ) / scale, s});
}

// The table's slices on the grid, those of no height left out:
//  - a table in metres as it is;
//  - a table file spanning [0, 1] over the grid's lowest to highest height, one spanning
//    [-1, 1] with its 0 at sea level and each half to the grid's extreme on its side;
//  - a master table as GMT stretches one named as its own over the data's range: that
//    range widened by a hundred-millionth of it on each side, one linear stretch, but
//    for a hard hinge, kept at 0 when the data holds both signs and otherwise taking
//    only the half of the data's sign.
std::vector<PlacedSlice> placedSlices(const ColourTableFile::Table& table, HeightRange grid) {
    const CptTable& cpt = table.cpt;
    const CptSlice* first = cpt.slices.data();
    const CptSlice* end = first + cpt.slices.size();
    std::vector<PlacedSlice> placed;
    const double lowest = grid.lowest, highest = grid.highest;
    if (table.gmtMaster) {
        const double noise = (highest - lowest) * 1e-8;
        const double zMin = lowest - noise, zMax = highest + noise;
        const CptSlice* hinge = cpt.hardHinge ? std::find_if(first, end, [](const CptSlice& s) { return s.lowZ == 0.0; })
                                              : end;
        if (hinge == end || hinge == first) {
            stretch(first, end, zMin, zMax, placed);
        } else if (zMin < 0.0 && zMax > 0.0) {
            stretch(first, hinge, zMin, 0.0, placed);
            stretch(hinge, end, 0.0, zMax, placed);
        } else if (zMin >= 0.0) {
            stretch(hinge, end, zMin, zMax, placed);
        } else {
            stretch(first, hinge, zMin, zMax, placed);
        }
    } else if (cpt.scale == CptScale::Unit) {
        stretch(first, end, lowest, highest, placed);
    } else if (cpt.scale == CptScale::Signed) {
        const double deepest = std::min(lowest, 0.0), tallest = std::max(highest, 0.0);
        auto place = [&](double z) { return z < 0.0 ? z * -deepest : z * tallest; };
        for (const CptSlice& s : cpt.slices) {
            const double low = place(s.lowZ), high = place(s.highZ);
            placed.push_back({low, high, 1.0 / (high - low), &s});
        }
    } else {
        for (const CptSlice& s : cpt.slices) placed.push_back({s.lowZ, s.highZ, 1.0 / (s.highZ - s.lowZ), &s});
    }
    std::erase_if(placed, [](const PlacedSlice& s) { return !(s.low < s.high); });
    return placed;
}

// Whether a slice has one colour all through: in HSV, ends of one RGB colour can still
// differ (hue 0 and hue 360 are both red, with the rainbow between them).
bool paintedFlat(const CptSlice& s, bool inHsv) {
    if (!inHsv) return s.lowColour.rgb == s.highColour.rgb;
    return s.lowColour == s.highColour;
}

// Every height's colour as GMT works it out: the slice found as GMT finds it, the
// colour interpolated in RGB (or HSV) from GMT's doubles, each channel rounded with rint.
HeightColours sliceColours(const ColourTableFile::Table& table, HeightRange grid) {
    const CptTable& cpt = table.cpt;
    const std::vector<PlacedSlice> placed = placedSlices(table, grid);
    const CptSlice& last = cpt.slices.back();
    const std::uint32_t below = valueOf(cpt.background.value_or(cpt.slices.front().lowColour).rgb);
    const std::uint32_t above = valueOf(cpt.foreground.value_or(last.highColour).rgb);
    HeightColours colours;
    if (placed.empty()) {
        // A table stretched over a grid of one height lies on that height.
        const std::uint32_t on = valueOf(last.highColour.rgb);
        for (int h = -32768; h <= 32767; ++h)
            colours.set(static_cast<std::int16_t>(h), h < grid.lowest ? below : h > grid.highest ? above : on);
        return colours;
    }
    std::vector<double> highs;
    for (const PlacedSlice& s : placed) highs.push_back(s.high);
    const double bottom = placed.front().low, top = placed.back().high, span = top - bottom;
    for (int h = -32768; h <= 32767; ++h) {
        double z = h;
        if (cpt.cyclic) {
            const double d = z - bottom;
            z = d - span * std::floor(d / span) + bottom;
        }
        std::uint32_t value = 0;
        if (z < bottom) {
            value = below;
        } else if (z > top) {
            value = above;
        } else {
            // A height on a boundary belongs to the slice above it; the top, to the last.
            const auto at = std::upper_bound(highs.begin(), highs.end(), z);
            const PlacedSlice& s = placed[at == highs.end() ? placed.size() - 1 : at - highs.begin()];
            const double rel = (z - s.low) * s.inverseSpan;
            const GmtColour& from = s.slice->lowColour;
            const GmtColour& to = s.slice->highColour;
            if (cpt.hsvInterpolation) {
                const Hsv a = from.hsv, b = to.hsv;
                value = valueOf(gmtRgbOf({a.hue + rel * (b.hue - a.hue), a.saturation + rel * (b.saturation - a.saturation),
                                          a.value + rel * (b.value - a.value)}));
            } else {
                std::array<double, 3> rgb{};
                for (int k = 0; k < 3; ++k) rgb[k] = from.rgb[k] + rel * (to.rgb[k] - from.rgb[k]);
                value = valueOf(rgb);
            }
        }
        colours.set(static_cast<std::int16_t>(h), value);
    }
    return colours;
}

}  // namespace

// Answers true at the first sign of this format: a COLOR_MODEL comment, a B, F or N line, or an
// r/g/b field. A table such as "0 red 100 blue" shows none of them and gives false.
bool looksLikeCpt(const std::string& text) {
    for (std::string_view line : linesOf(text)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        if (line[first] == '#') {
            if (line.find("COLOR_MODEL") != std::string_view::npos) return true;
            continue;
        }
        const std::vector<std::string_view> fields = blankFields(line.substr(0, line.find(';')));
        // A line with only a label after ';' has no fields left, and fields[0] below needs one.
        if (fields.empty()) continue;
        if (fields[0] == "B" || fields[0] == "F" || fields[0] == "N") return true;
        for (std::string_view field : fields) {
            // The transparency is cut off first, so that "255/0/0@50" counts as a colour.
            const std::vector<std::string_view> parts = splitAt(field.substr(0, field.find('@')), '/');
            try {
                if (parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](std::string_view p) {
                        return parseDecimal(p).has_value() && !p.starts_with('-');
                    }))
                    return true;
            } catch (const FractionOverflow&) {
                return true;  // digits enough to read as numbers, so an r/g/b colour
            }
        }
    }
    return false;
}

// Three-number colours are read as RGB until a COLOR_MODEL comment says otherwise.
void parseCpt(ColourTableFile::Table& table) { CptReader{table, table.cpt, ColourModel::Rgb, {}}.read(); }

ColourTableKey cptKey(const ColourTableFile::Table& table, HeightRange grid) {
    const CptTable& cpt = table.cpt;
    ColourTableKey key;
    if (!cpt.categories.empty()) {
        key.kind = ColourTableKey::Kind::Categories;
        for (const CptCategory& c : cpt.categories) key.categories.push_back({c.height.toDouble(), rounded(c.colour)});
        // GMT's own colour for what no category takes: a grey of 127.5.
        key.otherHeights = cpt.nan ? rounded(*cpt.nan) : Rgb{128, 128, 128};
        return key;
    }
    bool stepped = true;
    const std::vector<PlacedSlice> placed = placedSlices(table, grid);
    for (const PlacedSlice& s : placed) {
        key.slices.push_back({s.low, s.high, rounded(s.slice->lowColour), rounded(s.slice->highColour)});
        stepped = stepped && paintedFlat(*s.slice, cpt.hsvInterpolation);
    }
    const CptSlice& first = cpt.slices.front();
    const CptSlice& last = cpt.slices.back();
    if (placed.empty()) {
        const Rgb colour = rounded(last.highColour);
        key.slices.push_back({static_cast<double>(grid.highest), static_cast<double>(grid.highest), colour, colour});
    } else if (!cpt.cyclic) {
        // A cyclic table has no colours beyond it: it repeats.
        if (grid.lowest < placed.front().low) key.below = rounded(cpt.background.value_or(first.lowColour));
        if (grid.highest > placed.back().high) key.above = rounded(cpt.foreground.value_or(last.highColour));
    }
    key.kind = stepped ? ColourTableKey::Kind::Stepped : ColourTableKey::Kind::Continuous;
    return key;
}

HeightColours cptColours(const ColourTableFile::Table& table, HeightRange grid) {
    const CptTable& cpt = table.cpt;
    if (!cpt.slices.empty()) return sliceColours(table, grid);
    HeightColours colours;
    const std::uint32_t other = colourValueOf(cpt.nan ? rounded(*cpt.nan) : Rgb{128, 128, 128});
    for (int h = -32768; h <= 32767; ++h) colours.set(static_cast<std::int16_t>(h), other);
    for (const CptCategory& c : cpt.categories)
        if (c.height.den() == 1 && c.height.num() >= -32768 && c.height.num() <= 32767)
            colours.set(static_cast<std::int16_t>(c.height.num()), colourValueOf(rounded(c.colour)));
    return colours;
}

}  // namespace quorvel
