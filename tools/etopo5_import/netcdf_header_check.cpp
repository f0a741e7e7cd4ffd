#include "netcdf_header_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel {
namespace {

constexpr std::uint32_t DimensionTag = 0x0A;
constexpr std::uint32_t VariableTag = 0x0B;
constexpr std::uint32_t AttributeTag = 0x0C;

struct OutOfHeader {};  // the walk reached the end of the bytes it was given
struct CutShort {      // a whole header whose data the file does not hold
    std::string problem;
};

class HeaderWalk {
public:
    HeaderWalk(const std::uint8_t* bytes, std::size_t size, std::uint64_t fileSize, int version)
        : bytes_(bytes), size_(size), fileSize_(fileSize), wide_(version == 5),
          wideOffsets_(version != 1) {}

    // Counts are 8 bytes wide only in CDF-5, while offsets are 8 bytes in CDF-2 as well; tags and
    // types stay at 4 in all three.
    std::uint64_t count() { return wide_ ? be(8) : be(4); }
    std::uint64_t word() { return be(4); }
    std::uint64_t offset() { return wideOffsets_ ? be(8) : be(4); }

    // A count of things each at least minBytes long must fit what is left of the file.
    bool fits(std::uint64_t n, std::uint64_t minBytes) const {
        return n <= (fileSize_ - std::min<std::uint64_t>(at_, fileSize_)) / minBytes;
    }
    void skip(std::uint64_t n) {
        if (!fits(n, 1)) throw std::string("a name or value runs past the end of the file");
        at_ += n;
    }
    std::string name() {
        std::uint64_t length = count();
        if (!fits(length, 1)) throw std::string("a name runs past the end of the file");
        const std::uint64_t start = at_;
        skip((length + 3) / 4 * 4);
        if (start + length > size_) return {};  // past the bytes at hand: the walk stops soon
        return std::string(reinterpret_cast<const char*>(bytes_ + start), length);
    }
    std::uint64_t fileSize() const noexcept { return fileSize_; }
    std::uint64_t countWidth() const { return wide_ ? 8 : 4; }

private:
    std::uint64_t be(int n) {
        if (at_ + static_cast<std::uint64_t>(n) > size_) {
            if (at_ + static_cast<std::uint64_t>(n) > fileSize_)
                throw std::string("the header runs past the end of the file");
            throw OutOfHeader{};
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | bytes_[at_ + static_cast<std::uint64_t>(i)];
        at_ += static_cast<std::uint64_t>(n);
        return v;
    }

    const std::uint8_t* bytes_;
    std::uint64_t size_;
    std::uint64_t fileSize_;
    std::uint64_t at_ = 4;  // after the magic number
    bool wide_;
    bool wideOffsets_;
};

// Returns 0 for an unknown type. Callers must refuse that before they pass the size to fits(),
// which divides by it.
std::uint64_t typeSize(std::uint64_t type) {
    switch (type) {
    case 1: case 2: case 7: return 1;   // byte, char, ubyte
    case 3: case 8: return 2;           // short, ushort
    case 4: case 5: case 9: return 4;   // int, float, uint
    case 6: case 10: case 11: return 8; // double, int64, uint64
    default: return 0;
    }
}

// A list is a tag and a count, or two zeros for none.
std::uint64_t listCount(HeaderWalk& walk, std::uint32_t tag, const char* what) {
    std::uint64_t found = walk.word();
    std::uint64_t n = walk.count();
    // Both words must be zero here: a zero tag with a nonzero count is damage, while the right tag
    // with a count of zero is simply an empty list.
    if (found == 0 && n == 0) return 0;
    if (found != tag) throw std::string("the header's ") + what + " list is damaged";
    return n;
}

void attributes(HeaderWalk& walk) {
    std::uint64_t n = listCount(walk, AttributeTag, "attribute");
    // name length, type and value count at the least
    if (!walk.fits(n, 4 + 4 + walk.countWidth())) throw std::string("it declares more attributes than the file holds");
    for (std::uint64_t i = 0; i < n; ++i) {
        walk.name();
        std::uint64_t size = typeSize(walk.word());
        if (size == 0) throw std::string("an attribute has an unknown type");
        std::uint64_t values = walk.count();
        if (!walk.fits(values, size)) throw std::string("an attribute's values run past the end of the file");
        // The fits() test above keeps the product within the file size. Values are padded to 4
        // bytes, so three shorts take 8 bytes, not 6.
        walk.skip((values * size + 3) / 4 * 4);
    }
}

// Where a variable's data lie: its name, the bytes of one record's worth (or of all of
// it, for a variable that is not a record variable) and where they begin.
struct VariableData {
    std::string name;
    bool perRecord = false;
    std::uint64_t bytes = 0;  // UINT64_MAX: more than any file holds
    std::uint64_t begin = 0;
};

// The result of times() and plus() when the true one does not fit 64 bits. Sticking at the top
// instead of wrapping to a small number makes an absurd size fail the check against the file size.
constexpr std::uint64_t Unbounded = UINT64_MAX;
constexpr std::uint64_t StreamingRecords = 0xFFFFFFFFu;

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > Unbounded / a ? Unbounded : a * b;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > Unbounded - a ? Unbounded : a + b; }

// The netCDF library reads a variable whose data the file does not hold in full as fill
// values, without an error: a file cut short would pass for a whole grid.
void checkDataInsideFile(const std::vector<VariableData>& variables, std::uint64_t records,
                         std::uint64_t fileSize) {
    std::uint64_t recordSize = 0;
    std::size_t recordVariables = 0;
    for (const auto& v : variables)
        if (v.perRecord) ++recordVariables, recordSize = plus(recordSize, (plus(v.bytes, 3)) / 4 * 4);
    if (recordVariables == 1)
        for (const auto& v : variables)
            if (v.perRecord) recordSize = v.bytes;
    if (records == StreamingRecords) records = 0;  // its length is the file's: nothing to check
    for (const auto& v : variables) {
        std::uint64_t end = plus(v.begin, v.bytes);
        if (v.perRecord) end = records == 0 ? 0 : plus(end, times(records - 1, recordSize));
        if (end > fileSize)
            throw CutShort{std::string("it is cut short: the data of ") + (v.name.empty() ? "a variable" : v.name) +
                " run to byte " + (end == Unbounded ? std::string("beyond any file") : std::to_string(end)) +
                ", the file has " + std::to_string(fileSize) + " bytes"};
    }
}

void walkHeader(HeaderWalk& walk) {
    const std::uint64_t records = walk.count();
    std::uint64_t dims = listCount(walk, DimensionTag, "dimension");
    if (!walk.fits(dims, 4 + 2 * walk.countWidth())) throw std::string("it declares more dimensions than the file holds");
    std::vector<std::uint64_t> dimensionSizes;
    for (std::uint64_t i = 0; i < dims; ++i) {
        walk.name();
        dimensionSizes.push_back(walk.count());  // 0 for the record dimension
    }
    attributes(walk);
    std::uint64_t vars = listCount(walk, VariableTag, "variable");
    if (!walk.fits(vars, 16)) throw std::string("it declares more variables than the file holds");
    std::vector<VariableData> variables;
    for (std::uint64_t i = 0; i < vars; ++i) {
        VariableData v;
        v.name = walk.name();
        std::uint64_t rank = walk.count();
        if (!walk.fits(rank, walk.countWidth())) throw std::string("a variable has more dimensions than the file holds");
        std::uint64_t cells = 1;
        for (std::uint64_t d = 0; d < rank; ++d) {
            const std::uint64_t id = walk.count();
            if (id >= dims) throw std::string("a variable names a dimension that does not exist");
            if (d == 0 && dimensionSizes[id] == 0)
                v.perRecord = true;
            else
                cells = times(cells, dimensionSizes[id]);
        }
        attributes(walk);
        const std::uint64_t size = typeSize(walk.word());
        if (size == 0) throw std::string("a variable has an unknown type");
        walk.count();  // its size as written, which cannot hold that of a large variable
        v.begin = walk.offset();
        v.bytes = times(cells, size);
        variables.push_back(std::move(v));
    }
    checkDataInsideFile(variables, records, walk.fileSize());
}

}  // namespace

std::optional<std::string> classicHeaderProblem(const std::uint8_t* bytes, std::size_t size,
                                                std::uint64_t fileSize, bool* headerComplete) {
    if (headerComplete) *headerComplete = true;
    if (size < 4 || std::memcmp(bytes, "CDF", 3) != 0) return std::nullopt;
    const int version = bytes[3];
    if (version != 1 && version != 2 && version != 5) return std::nullopt;
    HeaderWalk walk(bytes, size, fileSize, version);
    try {
        walkHeader(walk);
    } catch (const OutOfHeader&) {
        if (headerComplete) *headerComplete = false;
    } catch (const CutShort& cut) {
        return cut.problem;
    } catch (const std::string& problem) {
        return "not a readable netCDF file: " + problem;
    }
    return std::nullopt;
}

}  // namespace quorvel
