#pragma once

// The insides of ColourTableFile: what each format holds once read, and the functions
// that read and use it. Not for callers of the table.

#include "colour_table_file.h"
#include "exact_fraction.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A colour in hue (degrees), saturation and value (0 to 1), as GMT holds an HSV table's.
struct Hsv {
    double hue, saturation, value;
};

// A GMT colour, exactly: h-s-v colours and decimal levels need not be whole. Colours
// written in HSV keep what was written too, for the tables GMT interpolates in HSV.
struct ExactRgb {
    Fraction red, green, blue;
    std::optional<Hsv> written{};
    friend bool operator==(const ExactRgb& a, const ExactRgb& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

struct CptSlice {
    Fraction low, high;
    ExactRgb lowColour, highColour;
    int line;
};

struct CptCategory {
    Fraction height;
    ExactRgb colour;
    int line;
};

// What a GMT table's heights mean: metres, or a span to stretch over the grid.
enum class CptScale { Metres, Unit, Signed };

struct CptTable {
    std::vector<CptSlice> slices;
    std::vector<CptCategory> categories;
    std::optional<ExactRgb> background, foreground, nan;
    CptScale scale = CptScale::Metres;
    // COLOR_MODEL = hsv or +HSV: GMT interpolates the slices in HSV, not in RGB.
    bool hsvInterpolation = false;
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

}  // namespace quorvel
