// GMT's colour palette tables: slices "z0 colour z1 colour" (or "z0 r g b z1 r g b"),
// single heights "z colour" for categories, B, F and N lines, COLOR_MODEL comments.
// Colours are kept exactly as written, so that a slice's colour is rounded once.

#include "colour_names.h"
#include "colour_table_parts.h"

#include <algorithm>
#include <cctype>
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

ExactRgb rgbOf(std::string_view r, std::string_view g, std::string_view b) {
    return {numberWithin(r, 0, 255, "colour value", "0-255"), numberWithin(g, 0, 255, "colour value", "0-255"),
            numberWithin(b, 0, 255, "colour value", "0-255")};
}

ExactRgb hsvToRgb(Fraction h, const Fraction& s, const Fraction& v);

// GMT's conversion, in exact arithmetic: a hue of 360 is a hue of 0.
ExactRgb hsvOf(std::string_view hField, std::string_view sField, std::string_view vField) {
    Fraction h = numberWithin(hField, 0, 360, "hue", "0-360");
    const Fraction s = numberWithin(sField, 0, 1, "saturation", "0-1");
    const Fraction writtenValue = numberWithin(vField, 0, 1, "value", "0-1");
    // The value is scaled here, so that hsvToRgb gives channels on the 0-255 scale of every other
    // colour form.
    const Fraction v = writtenValue * Fraction(255);
    // The numbers as written travel with the colour, taken before a hue of 360 becomes 0. gmtHsv
    // hands them back, since RGB alone could not tell 0 from 360 or keep the hue of a grey.
    const Hsv written{h.toDouble(), s.toDouble(), writtenValue.toDouble()};
    ExactRgb rgb = hsvToRgb(h, s, v);
    rgb.written = written;
    return rgb;
}

// Expects v already on the 0-255 scale. Hue 90, saturation 1 and v 255 give sector 3/2, so i = 1
// and f = 1/2; then p = 0 and q = 127.5, and case 1 returns 127.5, 255, 0, still unrounded.
ExactRgb hsvToRgb(Fraction h, const Fraction& s, const Fraction& v) {
    // Left at 360, the sector would be 6 with f = 0, and the default case would return v, p, v:
    // magenta in place of red.
    if (h == Fraction(360)) h = 0;
    if (s == Fraction(0)) return {v, v, v};
    const Fraction sector = h / Fraction(60);
    const Wide i = floorOf(sector);
    const Fraction f = sector - Fraction(static_cast<long long>(i));
    const Fraction p = v * (Fraction(1) - s);
    const Fraction q = v * (Fraction(1) - s * f);
    const Fraction t = v * (Fraction(1) - s * (Fraction(1) - f));
    switch (static_cast<int>(i)) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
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

// One colour in one field, in any of GMT's forms.
ExactRgb colourField(std::string_view field) {
    // A transparency: a map has nothing behind it to show through, so it is left out.
    if (const std::size_t at = field.find('@'); at != std::string_view::npos) {
        // Though the transparency has no effect, it must still be a number from 0 to 100, or the
        // line is refused.
        numberWithin(field.substr(at + 1), 0, 100, "transparency", "0-100");
        field = field.substr(0, at);
    }
    const Fraction full = 255;
    // A slice GMT leaves unpainted shows the paper: white.
    if (field == "-") return {full, full, full};
    if (field.starts_with('#')) {
        // The length is tested first: level below reads the digits at i and i + 1, up to index 6,
        // and relies on all of them being valid.
        if (field.size() != 7 || !std::all_of(field.begin() + 1, field.end(), [](char c) { return hexDigit(c) >= 0; }))
            throw LineFault{"not a colour: " + inQuotes(field) + " (#rrggbb has six hexadecimal digits)"};
        // Two digits make one channel: "1f" is 1 x 16 + 15 = 31.
        auto level = [&](std::size_t i) { return Fraction(hexDigit(field[i]) * 16 + hexDigit(field[i + 1])); };
        return {level(1), level(3), level(5)};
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
    // Parsing here only decides the form. The range is checked afterwards, so that "300" is
    // reported as a grey level out of range and not as an unknown name.
    if (parseDecimal(field)) {
        const Fraction grey = numberWithin(field, 0, 255, "grey level", "0-255");
        return {grey, grey, grey};
    }
    // Names come last, so whatever fits none of the forms above ends in the message about an
    // unknown name.
    const std::optional<NamedColour> named = gmtColourNamed(field);
    if (!named) throw LineFault{"unknown colour name " + inQuotes(field)};
    return {Fraction(named->red), Fraction(named->green), Fraction(named->blue)};
}

ExactRgb threeNumbers(std::string_view a, std::string_view b, std::string_view c, ColourModel model) {
    return model == ColourModel::Hsv ? hsvOf(a, b, c) : rgbOf(a, b, c);
}

// Heights have no range of their own here; whether they are metres or fractions of the grid is
// settled once the whole table is read.
Fraction heightField(std::string_view field) {
    const std::optional<Fraction> height = parseDecimal(field);
    if (!height) throw LineFault{"not a height: " + inQuotes(field)};
    return *height;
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

// The casts need channels within 0-255. The range checks on written numbers see to that, and the
// HSV conversion gives nothing above its v or below 0.
Rgb rounded(const ExactRgb& c) {
    return {static_cast<std::uint8_t>(roundHalfUp(c.red)), static_cast<std::uint8_t>(roundHalfUp(c.green)),
            static_cast<std::uint8_t>(roundHalfUp(c.blue))};
}

constexpr const char* SliceForms = "a slice is 'z0 colour z1 colour' or 'z0 r g b z1 r g b'";
constexpr const char* Mixed = "a table holds either slices or single heights, not both";

// Reads a table line by line into cpt. Helpers throw a LineFault with only a reason, and read
// turns it into a ColourFileError with the file and line. The model and the last height carry over
// from one line to the next, so the lines must be read in order.
struct CptReader {
    ColourFileError fault(int line, const std::string& reason) const {
        return ColourFileError(table.fileName, line, reason);
    }

    // Two fields are the letter and a one-field colour; four are the letter and three numbers in
    // the model in force. A later line with the same letter replaces the earlier colour.
    void backgroundLine(const std::vector<std::string_view>& fields) {
        ExactRgb colour;
        if (fields.size() == 2)
            colour = colourField(fields[1]);
        else if (fields.size() == 4)
            colour = threeNumbers(fields[1], fields[2], fields[3], model);
        else
            throw LineFault{std::string("a ") + std::string(fields[0]) + " line gives one colour"};
        rounded(colour);  // a colour of so many digits that it cannot be rounded is refused here
        (fields[0] == "B" ? cpt.background : fields[0] == "F" ? cpt.foreground : cpt.nan) = colour;
    }

    // A flag is dropped only where it is one field beyond a complete entry of 2, 4 or 8 fields. In
    // a line of four fields a final "B" stays and is read as a colour. The fields are taken by
    // value because of this removal.
    void entryLine(std::vector<std::string_view> fields, int line) {
        if ((fields.size() == 3 || fields.size() == 5 || fields.size() == 9) && isAnnotation(fields.back()))
            fields.pop_back();
        // Field by field, so that a line's first fault is the one reported.
        if (fields.size() == 2) {
            // Read into a variable first, because the order in which C++ evaluates call arguments
            // is not fixed and a bad height must be reported before a bad colour.
            const Fraction height = heightField(fields[0]);
            return category(height, colourField(fields[1]), fields[0], line);
        }
        if (fields.size() != 4 && fields.size() != 8)
            throw LineFault{std::string(fields.size() < 8 ? "too few fields: " : "too many fields: ") + SliceForms};
        // The second height stands halfway. In "0 0 0 255 100 255 0 0" half is 4, so the slice
        // goes from 0 with colour 0/0/255 to fields[4], 100, with colour 255/0/0.
        const std::size_t half = fields.size() / 2;
        const Fraction low = heightField(fields[0]);
        const ExactRgb lowColour =
            half == 2 ? colourField(fields[1]) : threeNumbers(fields[1], fields[2], fields[3], model);
        const Fraction high = heightField(fields[half]);
        const ExactRgb highColour = half == 2 ? colourField(fields[3])
                                              : threeNumbers(fields[5], fields[6], fields[7], model);
        slice(low, lowColour, high, highColour, fields[0], fields[half], line);
    }

    // Keeps the slices rising and joined without gap or overlap: each has high above low and
    // starts exactly where the one before ended. The painting loops rely on this when they step
    // through the slices with an index that only moves forward.
    void slice(const Fraction& low, const ExactRgb& lowColour, const Fraction& high, const ExactRgb& highColour,
               std::string_view lowText, std::string_view highText, int line) {
        if (!cpt.categories.empty()) throw LineFault{Mixed};
        // The results are dropped; rounding both colours now makes one with too many digits fail
        // here, where the line is known.
        rounded(lowColour);
        rounded(highColour);
        if (high <= low)
            throw LineFault{"the slice does not go up: from " + std::string(lowText) + " to " + std::string(highText)};
        if (!cpt.slices.empty()) {
            const Fraction& end = cpt.slices.back().high;
            if (low < end) throw LineFault{"the slice overlaps the one before it, which ends at " + lastHeight};
            if (low > end) throw LineFault{"the slice leaves a gap after the one before it, which ends at " + lastHeight};
        }
        cpt.slices.push_back({low, high, lowColour, highColour, line});
        lastHeight = highText;
    }

    // Keeps the category heights strictly rising. They are compared as numbers, while the messages
    // quote them as the table writes them.
    void category(const Fraction& height, const ExactRgb& colour, std::string_view text, int line) {
        if (!cpt.slices.empty()) throw LineFault{Mixed};
        rounded(colour);
        if (!cpt.categories.empty()) {
            const Fraction& before = cpt.categories.back().height;
            if (height == before) throw LineFault{"the height " + std::string(text) + " comes twice"};
            if (height < before)
                throw LineFault{"the heights go down: " + std::string(text) + " after " + lastHeight};
        }
        cpt.categories.push_back({height, colour, line});
        lastHeight = text;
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
                // Blank lines end up here, and so do lines that hold nothing but a label after
                // ';'.
                if (first == std::string_view::npos) continue;
                if (text[first] == '#') {
                    // The comment may stand anywhere in the table, and 11 is the length of the
                    // word. The model holds for the lines after it, whereas the interpolation flag
                    // is one setting for the whole table, the last such comment deciding.
                    if (const std::size_t at = text.find("COLOR_MODEL"); at != std::string_view::npos)
                        model = colourModelOf(text.substr(at + 11), cpt.hsvInterpolation);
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
        // The scale can be settled only now, as it depends on the bottom of the first slice and
        // the top of the last. Both must match exactly: a table from 0 to 1 is stretched over the
        // grid, one from 0 to 2 is not.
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

// A table height on the grid, in metres: [0, 1] spans the grid's heights, [-1, 1] has
// its 0 at sea level and each half stretched to the grid's extreme on its side.
Fraction onGrid(const Fraction& z, CptScale scale, HeightRange grid) {
    switch (scale) {
    case CptScale::Unit:
        // On a grid from -10000 to 8000, z = 1/2 becomes -10000 + 18000 / 2 = -1000.
        return Fraction(grid.lowest) + z * Fraction(int{grid.highest} - int{grid.lowest});
    case CptScale::Signed:
        // On that grid -1/2 becomes -5000 and 1/2 becomes 4000. Where the grid has no heights on
        // one side of 0 the factor there is 0, so all slices of that side shrink to nothing at 0;
        // callers have to skip them.
        return z < Fraction(0) ? z * Fraction(-std::min<int>(grid.lowest, 0)) : z * Fraction(std::max<int>(grid.highest, 0));
    case CptScale::Metres:
        break;
    }
    return z;
}


// Sign of h - z.
int compareWith(Wide h, const Fraction& z) {
    // Multiplying h by the denominator avoids a division and its rounding. This needs the
    // denominator to be positive.
    const Wide scaled = checkedMul(h, z.den());
    return scaled < z.num() ? -1 : scaled > z.num() ? 1 : 0;
}

// A slice on the grid, for every height h in [low, high): the colour
// c0 + (h - low) / (high - low) x (c1 - c0), rounded half up, in whole numbers only:
// with u = h D - lowNum, each channel is floor((2 (a + u b) + m) / (2 m)).
struct GridSlice {
    // The colour at u is (a + u b) / m. For a slice from 0 to 10 with a channel going from 0 to
    // 255, a = 0, b = 255 and m = 10; at h = 5 this is 1275 / 10 = 127.5, and floor((2550 + 10) /
    // 20) gives 128.
    struct Channel {
        Wide a, b, m;
    };
    // Both ends of the slice over one common denominator, so that a height is compared and placed
    // with whole numbers.
    Wide den, lowNum, highNum;
    Channel channels[3];
    bool flat;
    std::uint32_t flatValue;
    // The slice's line in the table, which cptColours reports if the arithmetic overflows while
    // painting.
    int line;

    // Valid only for heights inside the slice, where each channel stays within 0-255 and fits its
    // byte. Red goes into the lowest byte, then green, then blue.
    std::uint32_t valueAt(Wide h) const {
        if (flat) return flatValue;
        const Wide u = checkedSub(checkedMul(h, den), lowNum);
        std::uint32_t value = 0;
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = channels[c];
            const Wide twiceN = checkedMul(checkedAdd(ch.a, checkedMul(u, ch.b)), 2);
            value |= static_cast<std::uint32_t>(floorDiv(checkedAdd(twiceN, ch.m), checkedMul(ch.m, 2))) << (8 * c);
        }
        return value;
    }
};

// Needs low < high: with equal ends w and every m would be 0, and valueAt would divide by zero.
GridSlice gridSlice(const CptSlice& s, const Fraction& low, const Fraction& high) {
    GridSlice g{};
    g.line = s.line;
    // The exact colours are compared, not the rounded ones.
    g.flat = s.lowColour == s.highColour;
    g.flatValue = colourValueOf(rounded(s.lowColour));
    const Wide lowDen = low.den(), highDen = high.den();
    Wide common = lowDen;
    for (Wide r = highDen; r != 0;) {  // gcd of the denominators
        const Wide t = common % r;
        common = r;
        r = t;
    }
    // The least common multiple, divided before multiplying to keep the numbers small. Ends with
    // denominators 4 and 6 have the common divisor 2 and so get 12; a low end of 1/4 becomes 3/12.
    g.den = checkedMul(lowDen / common, highDen);
    g.lowNum = checkedMul(low.num(), g.den / lowDen);
    g.highNum = checkedMul(high.num(), g.den / highDen);
    const Wide w = checkedSub(g.highNum, g.lowNum);
    const Fraction* from[3] = {&s.lowColour.red, &s.lowColour.green, &s.lowColour.blue};
    const Fraction* to[3] = {&s.highColour.red, &s.highColour.green, &s.highColour.blue};
    for (int c = 0; c < 3; ++c) {
        const Wide p0 = from[c]->num(), q0 = from[c]->den(), p1 = to[c]->num(), q1 = to[c]->den();
        // With the colours p0/q0 and p1/q1 and the width w, p0/q0 + u/w x (p1/q1 - p0/q0) is
        // brought over the denominator w q0 q1, which gives a, b and m in this order.
        g.channels[c] = {checkedMul(checkedMul(p0, q1), w), checkedSub(checkedMul(p1, q0), checkedMul(p0, q1)),
                         checkedMul(checkedMul(w, q0), q1)};
    }
    return g;
}

// GMT's own conversions, in doubles and in GMT's order of operations, for the tables
// it interpolates in HSV: its colours are those rounded values, so the arithmetic is
// its own rather than exact.
Hsv gmtHsv(const ExactRgb& colour) {
    // A colour written in HSV is used as it stands; the way back from RGB is only for the other
    // forms.
    if (colour.written) return *colour.written;
    const double rgb[3] = {colour.red.toDouble() / 255, colour.green.toDouble() / 255, colour.blue.toDouble() / 255};
    int most = 0, least = 0;
    for (int i = 1; i < 3; ++i) {
        if (rgb[i] > rgb[most]) most = i;
        if (rgb[i] < rgb[least]) least = i;
    }
    const double spread = rgb[most] - rgb[least];
    const double saturation = rgb[most] == 0 ? 0.0 : spread / rgb[most];
    // A grey has no spread to divide by below, so its hue is set to 0. Black comes here too, by
    // way of the test on the line above.
    if (saturation == 0) return {0.0, 0.0, rgb[most]};
    // Each channel has its own 120 degrees, shifted by the difference of the other two.
    // 0/255/127.5 gives 120 + 60 x 0.5 = 150; 255/0/127.5 gives -30, which the next line turns
    // into 330.
    double hue = 120.0 * most + 60.0 * (rgb[(most + 1) % 3] - rgb[(most + 2) % 3]) / spread;
    if (hue < 0) hue += 360;
    if (hue > 360) hue -= 360;
    return {hue, saturation, rgb[most]};
}

// Takes saturation and value from 0 to 1 and packs the channels as GridSlice::valueAt does, red
// lowest.
std::uint32_t gmtColourValue(const Hsv& c) {
    double rgb[3] = {c.value, c.value, c.value};
    if (c.saturation != 0) {
        // A hue of 360 becomes 0 only at this point, after interpolation, so that a slice from 0
        // to 360 runs through all the hues.
        double h = c.hue;
        while (h >= 360) h -= 360;
        while (h < 0) h += 360;
        h /= 60;
        // A hue a hair below 360 cannot make a sixth sector, but an index is kept in
        // its table whatever the rounding.
        const int i = std::min(static_cast<int>(std::floor(h)), 5);
        const double f = h - i;
        const double v = c.value, p = v * (1 - c.saturation), q = v * (1 - c.saturation * f),
                     t = v * (1 - c.saturation * (1 - f));
        const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        std::copy(sectors[i], sectors[i] + 3, rgb);
    }
    std::uint32_t value = 0;
    // Nearest, halves to even, as GMT's rint in the default rounding mode.
    for (int k = 0; k < 3; ++k) value |= static_cast<std::uint32_t>(std::nearbyint(255 * rgb[k])) << (8 * k);
    return value;
}

// The slices as GMT interpolates them in HSV, heights placed on the grid in doubles.
HeightColours hsvColours(const CptTable& cpt, HeightRange grid) {
    struct Placed {
        double low, high;
        Hsv lowColour, highColour;
    };
    const double lowest = grid.lowest, highest = grid.highest;
    // Follows the same rules as onGrid, but in doubles.
    auto place = [&](const Fraction& z) {
        const double d = z.toDouble();
        switch (cpt.scale) {
        case CptScale::Unit: return lowest + d * (highest - lowest);
        case CptScale::Signed: return d < 0 ? d * -std::min(lowest, 0.0) : d * std::max(highest, 0.0);
        case CptScale::Metres: break;
        }
        return d;
    };
    std::vector<Placed> placed;
    for (const CptSlice& s : cpt.slices)
        placed.push_back({place(s.low), place(s.high), gmtHsv(s.lowColour), gmtHsv(s.highColour)});
    // There is at least one slice: read refuses an empty table, and cptColours has already dealt
    // with categories.
    const Placed& first = placed.front();
    const Placed& last = placed.back();
    const std::uint32_t below = gmtColourValue(cpt.background ? gmtHsv(*cpt.background) : first.lowColour);
    const std::uint32_t above = gmtColourValue(cpt.foreground ? gmtHsv(*cpt.foreground) : last.highColour);
    auto between = [](const Placed& s, double t) {
        // The hue is mixed as a plain number and does not take the shorter way round: halfway from
        // 350 to 10 is 180.
        auto mix = [t](double a, double b) { return a + t * (b - a); };
        return gmtColourValue({mix(s.lowColour.hue, s.highColour.hue), mix(s.lowColour.saturation, s.highColour.saturation),
                               mix(s.lowColour.value, s.highColour.value)});
    };
    HeightColours colours;
    std::size_t s = 0;
    // The counter is an int because a 16-bit one could never pass 32767 and end the loop.
    for (int h = -32768; h <= 32767; ++h) {
        std::uint32_t value;
        if (h < first.low) {
            value = below;
        } else if (h > last.high) {
            value = above;
        } else if (h == last.high) {
            // Slices leave out their upper end, so the top height of the table belongs to none of
            // them and takes the last slice's high colour here.
            value = between(last, 1.0);
        } else {
            // A height on a boundary belongs to the slice above it.
            while (!(placed[s].low <= h && h < placed[s].high)) ++s;
            // The loop above has found low <= h < high, so the divisor is not zero even if other
            // slices have shrunk to nothing.
            value = between(placed[s], (h - placed[s].low) / (placed[s].high - placed[s].low));
        }
        colours.set(static_cast<std::int16_t>(h), value);
    }
    return colours;
}

// Whether a slice has one colour all through: in HSV, ends of one RGB colour can still
// differ (hue 0 and hue 360 are both red, with the rainbow between them).
bool paintedFlat(const CptSlice& s, bool inHsv) {
    if (!(s.lowColour == s.highColour)) return false;
    if (!inHsv) return true;
    const Hsv a = gmtHsv(s.lowColour), b = gmtHsv(s.highColour);
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value;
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

// Builds the key by the same rules by which cptColours paints, so both need the same grid for the
// key to match the map.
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
    // Set ahead of each calculation, so that an overflow is reported with the line that caused it.
    int line = cpt.slices.front().line;
    const CptSlice& first = cpt.slices.front();
    const CptSlice& last = cpt.slices.back();
    Fraction bottom, top;
    try {
        for (const CptSlice& s : cpt.slices) {
            line = s.line;
            const Fraction low = onGrid(s.low, cpt.scale, grid), high = onGrid(s.high, cpt.scale, grid);
            // A slice that shrinks to nothing on this grid paints no height and gets no place in
            // the key.
            if (!(low < high)) continue;
            key.slices.push_back({low.toDouble(), high.toDouble(), rounded(s.lowColour), rounded(s.highColour)});
            stepped = stepped && paintedFlat(s, cpt.hsvInterpolation);
        }
        line = first.line;
        bottom = onGrid(first.low, cpt.scale, grid);
        line = last.line;
        top = onGrid(last.high, cpt.scale, grid);
        // The colours beyond the table are given only if the grid has heights there. Without a B
        // or F line the colour at that end of the table carries on.
        if (Fraction(grid.lowest) < bottom) key.below = rounded(cpt.background.value_or(first.lowColour));
        if (Fraction(grid.highest) > top) key.above = rounded(cpt.foreground.value_or(last.highColour));
    } catch (const FractionOverflow& overflow) {
        throw ColourFileError(table.fileName, line, overflow.what());
    }
    // Every slice has shrunk to nothing, as on a grid of one single height with a 0 to 1 table.
    // The key then shows the top colour, which is also what cptColours gives a height equal to the
    // top.
    if (key.slices.empty()) {
        const Rgb colour = rounded(last.highColour);
        key.slices.push_back({top.toDouble(), top.toDouble(), colour, colour});
    }
    key.kind = stepped ? ColourTableKey::Kind::Stepped : ColourTableKey::Kind::Continuous;
    return key;
}

// Works out a colour for every 16-bit height. The N colour serves only tables of categories, the B
// and F colours only tables of slices.
HeightColours cptColours(const ColourTableFile::Table& table, HeightRange grid) {
    const CptTable& cpt = table.cpt;
    HeightColours colours;
    if (!cpt.categories.empty()) {
        const std::uint32_t other = colourValueOf(cpt.nan ? rounded(*cpt.nan) : Rgb{128, 128, 128});
        // Every height first gets the colour for the rest, and the categories then overwrite their
        // own. A category at 2.5 or at 40000 matches no 16-bit height and is passed over.
        for (int h = -32768; h <= 32767; ++h) colours.set(static_cast<std::int16_t>(h), other);
        for (const CptCategory& c : cpt.categories)
            if (c.height.den() == 1 && c.height.num() >= -32768 && c.height.num() <= 32767)
                colours.set(static_cast<std::int16_t>(c.height.num()), colourValueOf(rounded(c.colour)));
        return colours;
    }
    if (cpt.hsvInterpolation) return hsvColours(cpt, grid);
    int line = cpt.slices.front().line;
    try {
        std::vector<GridSlice> slices;
        for (const CptSlice& s : cpt.slices) {
            line = s.line;
            const Fraction low = onGrid(s.low, cpt.scale, grid), high = onGrid(s.high, cpt.scale, grid);
            // Leaving out the shrunken slices keeps gridSlice's width above zero; those left still
            // join up.
            if (low < high) slices.push_back(gridSlice(s, low, high));
        }
        const CptSlice& first = cpt.slices.front();
        const CptSlice& last = cpt.slices.back();
        const Fraction bottom = onGrid(first.low, cpt.scale, grid), top = onGrid(last.high, cpt.scale, grid);
        const std::uint32_t below = colourValueOf(rounded(cpt.background.value_or(first.lowColour)));
        const std::uint32_t above = colourValueOf(rounded(cpt.foreground.value_or(last.highColour)));
        const std::uint32_t atTop = colourValueOf(rounded(last.highColour));
        // Moves only forward, as the heights rise. It cannot run past the end: it is used only for
        // heights below the top, which is where the last slice kept ends. If none was kept, bottom
        // equals top and the index is never used.
        std::size_t s = 0;
        for (int h = -32768; h <= 32767; ++h) {
            std::uint32_t value = 0;
            if (compareWith(h, bottom) < 0) {
                value = below;
            } else if (const int againstTop = compareWith(h, top); againstTop >= 0) {
                value = againstTop > 0 ? above : atTop;
            } else {
                // A height on a boundary belongs to the slice above it.
                while (checkedMul(h, slices[s].den) >= slices[s].highNum) ++s;
                // Noted before the colour is worked out, for the message on overflow.
                line = slices[s].line;
                value = slices[s].valueAt(h);
            }
            colours.set(static_cast<std::int16_t>(h), value);
        }
    } catch (const FractionOverflow& overflow) {
        throw ColourFileError(table.fileName, line, overflow.what());
    }
    return colours;
}

}  // namespace quorvel
