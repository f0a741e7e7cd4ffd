#include "grid_input_netcdf.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel {
namespace {

constexpr std::uint32_t DimensionTag = 0x0A;
constexpr std::uint32_t VariableTag = 0x0B;
constexpr std::uint32_t AttributeTag = 0x0C;

struct Refused {  // a problem told as it is: a whole header whose data the file does not hold, or one too long
    std::string problem;
};

constexpr std::size_t WindowBytes = 64u << 10;
constexpr std::uint64_t NameBytesKept = 256;  // the longest name netCDF allows

class HeaderWalk {
public:
    HeaderWalk(const ReadAt& read, std::uint64_t fileSize, int version)
        : read_(read), fileSize_(fileSize), wide_(version == 5), wideOffsets_(version != 1) {}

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
        checkLimit();
    }
    // The name, as much of it as a name may hold.
    std::string name() {
        const std::uint64_t length = count();
        if (!fits(length, 1)) throw std::string("a name runs past the end of the file");
        std::string text;
        for (std::uint64_t i = 0; i < std::min(length, NameBytesKept); ++i) text += static_cast<char>(be(1));
        skip((length + 3) / 4 * 4 - std::min(length, NameBytesKept));
        return text;
    }
    std::uint64_t fileSize() const noexcept { return fileSize_; }
    std::uint64_t countWidth() const { return wide_ ? 8 : 4; }

private:
    void checkLimit() const {
        if (at_ > NetcdfHeaderLimit)
            throw std::string("its header runs on past " + std::to_string(NetcdfHeaderLimit >> 20) +
                              " MiB, far longer than any grid's");
    }

    std::uint64_t be(int n) {
        const auto bytes = static_cast<std::uint64_t>(n);
        if (at_ + bytes > fileSize_) throw std::string("the header runs past the end of the file");
        if (at_ < windowStart_ || at_ + bytes > windowStart_ + window_.size()) refill();
        std::uint64_t v = 0;
        for (std::uint64_t i = 0; i < bytes; ++i) v = (v << 8) | window_[at_ - windowStart_ + i];
        at_ += bytes;
        checkLimit();
        return v;
    }

    void refill() {
        window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(WindowBytes, fileSize_ - at_)));
        const std::size_t got = read_(window_.data(), window_.size(), at_);
        windowStart_ = at_;
        if (got < window_.size()) {
            window_.resize(got);
            throw std::string("the header runs past the end of the file");
        }
    }

    const ReadAt& read_;
    std::uint64_t fileSize_;
    std::uint64_t at_ = 4;  // after the magic number
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    bool wide_;
    bool wideOffsets_;
};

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
    if (found == 0 && n == 0) return 0;
    if (found != tag) throw std::string("the header's ") + what + " list is damaged";
    return n;
}

void attributes(HeaderWalk& walk) {
    std::uint64_t n = listCount(walk, AttributeTag, "attribute");
    // name length, type and value count at the least
    if (!walk.fits(n, 4 + 4 + walk.countWidth())) throw std::string("it declares more attributes than the file holds");
    if (n > NetcdfAttributeLimit)
        throw Refused{"a list of its header holds " + std::to_string(n) + " attributes, more than the " +
                      std::to_string(NetcdfAttributeLimit) +
                      " netCDF allowed before version 4.5; GDAL would take minutes over them"};
    for (std::uint64_t i = 0; i < n; ++i) {
        walk.name();
        std::uint64_t size = typeSize(walk.word());
        if (size == 0) throw std::string("an attribute has an unknown type");
        std::uint64_t values = walk.count();
        if (!walk.fits(values, size)) throw std::string("an attribute's values run past the end of the file");
        walk.skip((values * size + 3) / 4 * 4);
    }
}

constexpr std::uint64_t Unbounded = UINT64_MAX;
constexpr std::uint64_t StreamingRecords = 0xFFFFFFFFu;

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > Unbounded / a ? Unbounded : a * b;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > Unbounded - a ? Unbounded : a + b; }

// Where the variables' data lie, as the walk finds them: each variable that is not a
// record variable is checked at once; of the record variables only what the check needs
// at the end is kept, so that memory stays small whatever their number.
class DataExtent {
public:
    explicit DataExtent(std::uint64_t fileSize) : fileSize_(fileSize) {}

    void variable(const std::string& name, bool perRecord, std::uint64_t begin, std::uint64_t bytes) {
        if (!perRecord) {
            check(name, plus(begin, bytes));
            return;
        }
        ++recordVariables_;
        onlyRecordBytes_ = bytes;
        recordSize_ = plus(recordSize_, plus(bytes, 3) / 4 * 4);
        if (plus(begin, bytes) >= furthestFirstRecordEnd_) {
            furthestFirstRecordEnd_ = plus(begin, bytes);
            furthest_ = name;
        }
    }

    // The netCDF library reads a variable whose data the file does not hold in full as
    // fill values, without an error: a file cut short would pass for a whole grid.
    void checkRecords(std::uint64_t records) const {
        if (records == StreamingRecords || records == 0 || recordVariables_ == 0) return;
        const std::uint64_t recordSize = recordVariables_ == 1 ? onlyRecordBytes_ : recordSize_;
        check(furthest_, plus(furthestFirstRecordEnd_, times(records - 1, recordSize)));
    }

private:
    void check(const std::string& name, std::uint64_t end) const {
        if (end > fileSize_)
            throw Refused{std::string("it is cut short: the data of ") + (name.empty() ? "a variable" : name) +
                           " run to byte " + (end == Unbounded ? std::string("beyond any file") : std::to_string(end)) +
                           ", the file has " + std::to_string(fileSize_) + " bytes"};
    }

    std::uint64_t fileSize_;
    std::uint64_t recordVariables_ = 0, onlyRecordBytes_ = 0, recordSize_ = 0;
    std::uint64_t furthestFirstRecordEnd_ = 0;
    std::string furthest_;
};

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
    DataExtent extent(walk.fileSize());
    for (std::uint64_t i = 0; i < vars; ++i) {
        const std::string name = walk.name();
        std::uint64_t rank = walk.count();
        if (!walk.fits(rank, walk.countWidth())) throw std::string("a variable has more dimensions than the file holds");
        std::uint64_t cells = 1;
        bool perRecord = false;
        for (std::uint64_t d = 0; d < rank; ++d) {
            const std::uint64_t id = walk.count();
            if (id >= dims) throw std::string("a variable names a dimension that does not exist");
            if (d == 0 && dimensionSizes[id] == 0)
                perRecord = true;
            else
                cells = times(cells, dimensionSizes[id]);
        }
        attributes(walk);
        const std::uint64_t size = typeSize(walk.word());
        if (size == 0) throw std::string("a variable has an unknown type");
        walk.count();  // its size as written, which cannot hold that of a large variable
        const std::uint64_t begin = walk.offset();
        extent.variable(name, perRecord, begin, times(cells, size));
    }
    extent.checkRecords(records);
}

}  // namespace

std::optional<std::string> classicHeaderProblem(const ReadAt& read, std::uint64_t fileSize) {
    std::uint8_t magic[4] = {};
    if (fileSize < 4 || read(magic, 4, 0) < 4 || std::memcmp(magic, "CDF", 3) != 0) return std::nullopt;
    const int version = magic[3];
    if (version != 1 && version != 2 && version != 5) return std::nullopt;
    HeaderWalk walk(read, fileSize, version);
    try {
        walkHeader(walk);
    } catch (const Refused& refused) {
        return refused.problem;
    } catch (const std::string& problem) {
        return "not a readable netCDF file: " + problem;
    }
    return std::nullopt;
}

std::optional<std::string> classicHeaderProblem(const std::uint8_t* bytes, std::size_t size,
                                                std::uint64_t fileSize) {
    const ReadAt read = [&](std::uint8_t* into, std::size_t want, std::uint64_t offset) {
        const std::uint64_t end = std::min<std::uint64_t>(offset + want, fileSize);
        if (offset >= end) return std::size_t{0};
        const auto got = static_cast<std::size_t>(end - offset);
        std::memset(into, 0, got);
        if (offset < size)
            std::memcpy(into, bytes + offset, static_cast<std::size_t>(std::min<std::uint64_t>(size, end) - offset));
        return got;
    };
    return classicHeaderProblem(read, fileSize);
}

}  // namespace quorvel
