#pragma once

#include "elevation_range.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// The two kinds of colour-table file people bring: GMT's colour palette tables and the
// colour text of `gdaldem color-relief`.
enum class ColourFileFormat { GmtCpt, GdaldemText };

struct Rgb {
    std::uint8_t red, green, blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A table that cannot be used, said for the user: "FILE: line N: REASON", or "FILE:
// REASON" when the fault is the file's as a whole (line() is then 0).
class ColourFileError : public std::runtime_error {
public:
    ColourFileError(const std::string& file, int line, const std::string& reason);
    const std::string& file() const noexcept { return file_; }
    int line() const noexcept { return line_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

// The colour value (red + 256 green + 65536 blue) of every 16-bit height, indexed by the
// height's 16 bits as ColourTable is for the wide layout.
class HeightColours {
public:
    static constexpr std::size_t Count = 65536;

    HeightColours() : values_(Count, 0) {}
    // values in that order; anything but 65,536 of them is std::invalid_argument.
    explicit HeightColours(std::vector<std::uint32_t> values);

    std::uint32_t operator[](std::int16_t height) const noexcept {
        return values_[static_cast<std::uint16_t>(height)];
    }
    void set(std::int16_t height, std::uint32_t value) noexcept {
        values_[static_cast<std::uint16_t>(height)] = value;
    }
    Rgb rgb(std::int16_t height) const noexcept;
    const std::vector<std::uint32_t>& values() const noexcept { return values_; }

private:
    std::vector<std::uint32_t> values_;
};

// What a key built from a table shows, heights in metres on the grid it colours.
//  - Continuous / Stepped: a bar of the slices, lowest first, none of them of no
//    height (but one, when the whole table falls on one height). Stepped when every
//    slice has one colour. below / above: the colour of the grid's heights under the
//    first slice and over the last one, present only when the grid has such heights.
//  - Categories (a GMT table of single heights): each height's colour, and the colour
//    of every other height.
struct ColourTableKey {
    enum class Kind { Continuous, Stepped, Categories };
    struct Slice {
        double low, high;
        Rgb lowColour, highColour;
    };
    struct Category {
        double height;
        Rgb colour;
    };

    Kind kind = Kind::Continuous;
    std::vector<Slice> slices;
    std::optional<Rgb> below, above;
    std::vector<Category> categories;
    Rgb otherHeights{};
};

// A colour-table file read whole and checked line by line: a table that is read is one
// that can be used. Its colours depend on the grid only where the table says so (P%
// entries, GMT tables spanning [0, 1] or [-1, 1]): the grid's lowest and highest height
// are then needed, the whole elevation file's, as elevationHeightRange reads them.
class ColourTableFile {
public:
    // Reads and checks the file; every fault is a ColourFileError naming it.
    static ColourTableFile read(const std::filesystem::path& file);
    // The same for a file's text already in memory; fileName names it in errors and,
    // by its ending, can make it a CPT.
    static ColourTableFile parse(const std::string& fileName, std::string text);
    // A GMT master table's file (gmtMasterTable): read and checked as any file, but
    // stretched over the grid as GMT stretches a table named as its own, to the data's
    // range (hard hinges kept, soft ones not). A table of single heights keeps them:
    // GMT would stretch its keys off every whole height.
    static ColourTableFile readGmtMaster(const std::filesystem::path& file);

    ColourTableFile(ColourTableFile&&) noexcept;
    ColourTableFile& operator=(ColourTableFile&&) noexcept;
    ~ColourTableFile();

    ColourFileFormat format() const noexcept;
    const std::string& fileName() const noexcept;
    // For gdaldem text, the entries as checked, one a line, without comments: a text that
    // gdaldem itself reads as they were read here. For a GMT table, the bytes read.
    const std::string& text() const noexcept;
    // Whether colours and key depend on the grid's lowest and highest height.
    bool needsHeightRange() const noexcept;

    ColourTableKey key(HeightRange grid) const;

    // A GMT table's colour for every height, as GMT works it out: linear in RGB (or
    // HSV) within a slice in GMT's doubles, each channel rounded with rint (halves to
    // even); a cyclic table wrapped. For gdaldem text this throws std::logic_error.
    HeightColours gmtColours(HeightRange grid) const;
    // gdaldem text's colour for every height, as `gdaldem color-relief` (GDAL 3.6) paints
    // it: entries sorted by height (equal ones in file order, then moved apart by GDAL's
    // few units of the last place), P% entries placed over the grid, linear in RGB
    // between two entries in GDAL's doubles, each level floor(c + 0.45), the end
    // entries' colours beyond them. For a GMT table this throws std::logic_error.
    HeightColours gdaldemColours(HeightRange grid) const;

    struct Table;  // what was read; internal

private:
    explicit ColourTableFile(std::unique_ptr<Table> table);
    std::unique_ptr<Table> table_;
};

// Where GMT keeps its master tables (Debian's gmt-common).
inline const std::filesystem::path GmtMasterFolder = "/usr/share/gmt/cpt";

// The file of the master table GMT knows by that name: "SCM/batlow" is
// SCM/batlow.cpt in GmtMasterFolder, and a bare name is gmt/NAME.cpt there, else the
// one of another folder. Nothing for a name of anything but letters, digits, '_' and
// '-' (with one '/' between folder and name), or when no such table is installed.
std::optional<std::filesystem::path> gmtMasterTable(const std::string& name);

// Which format a file is: a name ending in ".cpt" (any case) is a CPT; any other file
// is one when it has a COLOR_MODEL comment, a B, F or N line or an r/g/b colour, and
// gdaldem text otherwise.
ColourFileFormat colourFileFormat(const std::string& fileName, const std::string& text);

}  // namespace quorvel
