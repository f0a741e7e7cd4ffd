/*
 * Reads a colour-table file into memory, decides whether it is a GMT table or gdaldem text, and
 * hands it to the parser for that format. The parsed table then answers for its key and for the
 * colours of all heights, given the grid's range. Trouble with the file itself is thrown as
 * ColourFileError, while a call that does not fit the table's format or has an inverted range
 * throws a standard logic error. Master tables take the same path and are only marked afterwards.
 */
#include "colour_table_file.h"

#include "colour_names.h"
#include "colour_table_parts.h"
#include "regular_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quorvel {

ColourFileError::ColourFileError(const std::string& file, int line, const std::string& reason)
    : std::runtime_error(line > 0 ? file + ": line " + std::to_string(line) + ": " + reason : file + ": " + reason),
      file_(file), line_(line), reason_(reason) {}

HeightColours::HeightColours(std::vector<std::uint32_t> values) : values_(std::move(values)) {
    if (values_.size() != Count) throw std::invalid_argument("a colour for each of the 65,536 heights is needed");
}

// Undoes colourValueOf: red sits in the lowest byte, then green, then blue. The value 40976 is 160
// * 256 + 16, so it gives red 16, green 160, blue 0.
Rgb HeightColours::rgb(std::int16_t height) const noexcept {
    const std::uint32_t v = (*this)[height];
    return {static_cast<std::uint8_t>(v & 0xFFu), static_cast<std::uint8_t>((v >> 8) & 0xFFu),
            static_cast<std::uint8_t>((v >> 16) & 0xFFu)};
}

namespace {

// Larger than any colour table; a file picked by mistake is refused before it is read
// into memory whole.
constexpr std::size_t LargestTable = 16 * 1024 * 1024;

std::string readWhole(const std::filesystem::path& file) {
    const std::string name = file.string();
    int fd = -1;
    try {
        fd = openRegularFileForReading(file);
    } catch (const FileError& error) {
        throw ColourFileError(name, 0, std::string("cannot open it: ") + error.what());
    }
    // Closes the descriptor on every way out, the throws in the loop below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            throw ColourFileError(name, 0, std::string("cannot read it: ") + std::strerror(errno));
        }
        if (got == 0) break;
        // Checked before appending, so the text never grows past the limit; a file of exactly 16
        // MiB still passes.
        if (text.size() + static_cast<std::size_t>(got) > LargestTable)
            throw ColourFileError(name, 0, "it is larger than any colour table (16 MiB)");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool endsWithCpt(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char holds for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".cpt";
}

}  // namespace

// Splits at LF, CR or CRLF and keeps blank lines, so an index plus one is the line number:
// "a\r\n\nb" gives "a", "" and "b". A line end closing the text adds no empty line after it. The
// views point into text, which must outlive them unchanged.
std::vector<std::string_view> linesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + (rest.substr(end, 2) == "\r\n" ? 2 : 1));
    }
    return lines;
}

// Equal ends pass: a flat grid is a valid range.
void checkRange(HeightRange grid) {
    if (grid.lowest > grid.highest) throw std::invalid_argument("the grid's lowest height is above its highest");
}

std::uint32_t colourValueOf(Rgb colour) {
    return std::uint32_t{colour.red} | (std::uint32_t{colour.green} << 8) | (std::uint32_t{colour.blue} << 16);
}

// The .cpt ending decides alone, in any case of letters; only other names are judged by their
// content.
ColourFileFormat colourFileFormat(const std::string& fileName, const std::string& text) {
    if (endsWithCpt(fileName)) return ColourFileFormat::GmtCpt;
    return looksLikeCpt(text) ? ColourFileFormat::GmtCpt : ColourFileFormat::GdaldemText;
}

ColourTableFile ColourTableFile::read(const std::filesystem::path& file) {
    return parse(file.string(), readWhole(file));
}

ColourTableFile ColourTableFile::readGmtMaster(const std::filesystem::path& file) {
    ColourTableFile table = read(file);
    // The mark makes needsHeightRange true, so that the grid's real extremes are fetched. It is
    // left off for tables with categories and for those that turn out to be gdaldem text.
    table.table_->gmtMaster = table.format() == ColourFileFormat::GmtCpt && table.table_->cpt.categories.empty();
    return table;
}

// Takes "stem" or "folder/stem", each made of letters, digits, "_" and "-" only. A dot or a second
// slash therefore rules a name out: "geo.cpt" and "a/b/c" give nullopt without a look at the disk.
std::optional<std::filesystem::path> gmtMasterTable(const std::string& name) {
    auto isWord = [](std::string_view word) {
        return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        });
    };
    const std::size_t slash = name.find('/');
    const std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(name).substr(0, slash);
    const std::string_view stem = slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
    if (!isWord(stem) || (slash != std::string::npos && !isWord(folder))) return std::nullopt;
    // Lookup errors are collected here and not examined: a file that cannot be checked counts as
    // not found.
    std::error_code error;
    auto table = [&](std::string_view in) {
        const std::filesystem::path file = GmtMasterFolder / in / (std::string(stem) + ".cpt");
        return std::filesystem::is_regular_file(file, error) ? std::optional(file) : std::nullopt;
    };
    if (slash != std::string::npos) return table(folder);
    // A bare name prefers the "gmt" folder over the others.
    if (auto own = table("gmt")) return own;
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(GmtMasterFolder, error))
        if (entry.is_directory(error)) folders.push_back(entry.path().filename());
    // Directory order is unspecified; sorting makes the same folder win each time when several
    // hold the name.
    std::sort(folders.begin(), folders.end());
    for (const auto& in : folders)
        if (auto found = table(in.string())) return found;
    return std::nullopt;
}

ColourTableFile ColourTableFile::parse(const std::string& fileName, std::string text) {
    auto table = std::make_unique<Table>();
    table->fileName = fileName;
    // A byte-order mark is invisible in an editor; GDAL would read it as part of the
    // first height.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // The text is moved to its final place before parsing. Table lives on the heap, so moving a
    // ColourTableFile later moves only the pointer and leaves the text where it is.
    table->text = std::move(text);
    table->format = colourFileFormat(fileName, table->text);
    if (table->format == ColourFileFormat::GmtCpt)
        parseCpt(*table);
    else
        parseGdaldemText(*table);
    return ColourTableFile(std::move(table));
}

// Defined here, where Table is complete, as unique_ptr needs the full type to delete it.
ColourTableFile::ColourTableFile(std::unique_ptr<Table> table) : table_(std::move(table)) {}
ColourTableFile::ColourTableFile(ColourTableFile&&) noexcept = default;
ColourTableFile& ColourTableFile::operator=(ColourTableFile&&) noexcept = default;
ColourTableFile::~ColourTableFile() = default;

ColourFileFormat ColourTableFile::format() const noexcept { return table_->format; }
const std::string& ColourTableFile::fileName() const noexcept { return table_->fileName; }
const std::string& ColourTableFile::text() const noexcept { return table_->text; }

// A GMT table needs the range if it is a master table or its scale is not in metres; gdaldem text
// needs it as soon as one entry is a percentage.
bool ColourTableFile::needsHeightRange() const noexcept {
    if (table_->format == ColourFileFormat::GmtCpt) return table_->gmtMaster || table_->cpt.scale != CptScale::Metres;
    return std::any_of(table_->entries.begin(), table_->entries.end(),
                       [](const GdaldemEntry& e) { return e.percent; });
}

ColourTableKey ColourTableFile::key(HeightRange grid) const {
    checkRange(grid);
    return table_->format == ColourFileFormat::GmtCpt ? cptKey(*table_, grid) : gdaldemKey(*table_, grid);
}

HeightColours ColourTableFile::gmtColours(HeightRange grid) const {
    if (table_->format != ColourFileFormat::GmtCpt)
        throw std::logic_error("gdaldem text is coloured by gdaldem's rule, not by GMT's");
    checkRange(grid);
    return cptColours(*table_, grid);
}

HeightColours ColourTableFile::gdaldemColours(HeightRange grid) const {
    if (table_->format != ColourFileFormat::GdaldemText)
        throw std::logic_error("a GMT table is coloured by GMT's rule, not by gdaldem's");
    checkRange(grid);
    // The qualified name reaches the free function; unqualified, it would find this member
    // instead.
    return quorvel::gdaldemColours(*table_, grid);
}

}  // namespace quorvel
