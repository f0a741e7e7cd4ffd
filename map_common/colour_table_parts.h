#pragma once

// The insides of ColourTableFile: what each format holds once read, and the functions
// that read and use it. Not for callers of the table.

#include "colour_table_file.h"
#include "exact_fraction.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A colour in hue (degrees), saturation and value (0 to 1), as GMT holds an HSV table's.
struct Hsv {
    double hue, saturation, value;
};

// A GMT colour as GMT itself holds it, in doubles: red, green and blue from 0 to 1, and
// the same colour in HSV, for the tables it interpolates in HSV. GMT works out every
// height's colour from these in its own order of operations and rounds once with rint;
// a colour is GMT's only when the arithmetic is too.
struct GmtColour {
    std::array<double, 3> rgb;
    Hsv hsv;
    friend bool operator==(const GmtColour& a, const GmtColour& b) {
        return a.rgb == b.rgb && a.hsv.hue == b.hsv.hue && a.hsv.saturation == b.hsv.saturation &&
               a.hsv.value == b.hsv.value;
    }
};

// A slice's heights exactly, for the checks of the table, and as GMT reads them.
struct CptSlice {
    Fraction low, high;
    double lowZ, highZ;
    GmtColour lowColour, highColour;
    int line;
};

struct CptCategory {
    Fraction height;
    GmtColour colour;
    int line;
};

// What a GMT table's heights mean: metres, or a span to stretch over the grid.
enum class CptScale { Metres, Unit, Signed };

struct CptTable {
    std::vector<CptSlice> slices;
    std::vector<CptCategory> categories;
    std::optional<GmtColour> background, foreground, nan;
    CptScale scale = CptScale::Metres;
    // COLOR_MODEL = hsv or +HSV: GMT interpolates the slices in HSV, not in RGB.
    bool hsvInterpolation = false;
    // "# CYCLIC": a height outside the table is wrapped into it, as a hue or an angle is.
    bool cyclic = false;
    // "# HARD_HINGE": GMT keeps the table's 0 at the data's 0 when it stretches it.
    bool hardHinge = false;
};

struct GdaldemEntry {
    double value;  // metres, or a percentage of the grid's span
    bool percent;
    Rgb colour;
    int line;
};

struct ColourTableFile::Table {
    std::string fileName;
    std::string text;
    ColourFileFormat format = ColourFileFormat::GdaldemText;
    CptTable cpt;
    std::vector<GdaldemEntry> entries;  // in file order, "nv" left out
    // Stretched over the grid as GMT stretches its own master tables, named as GMT names
    // them, rather than by the rule for a table file.
    bool gmtMaster = false;
};

// A fault of one line, given its number by the reader of the lines.
struct LineFault {
    std::string reason;
};

// The file's lines without their line ends (LF, CR LF or a lone CR), numbered from 1 by
// position.
std::vector<std::string_view> linesOf(const std::string& text);
void checkRange(HeightRange grid);
std::uint32_t colourValueOf(Rgb colour);

bool looksLikeCpt(const std::string& text);
void parseCpt(ColourTableFile::Table& table);
ColourTableKey cptKey(const ColourTableFile::Table& table, HeightRange grid);
HeightColours cptColours(const ColourTableFile::Table& table, HeightRange grid);

void parseGdaldemText(ColourTableFile::Table& table);
ColourTableKey gdaldemKey(const ColourTableFile::Table& table, HeightRange grid);
HeightColours gdaldemColours(const ColourTableFile::Table& table, HeightRange grid);

}  // namespace quorvel
