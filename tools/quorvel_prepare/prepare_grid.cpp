/*
 * Converts an elevation grid to a tiled GeoTIFF with overviews, in strips of 512 rows, so memory
 * does not grow with the number of rows. prepareGrid opens the input, derives a Conversion from it
 * and creates the output under a temporary name. Then one thread reads and converts the next strip
 * while the calling thread writes the current one. OverviewWriter halves each strip into the
 * coarser levels as it passes, so the input is read once. The dataset must be closed before
 * FileBeside::commit syncs and renames the file; a failure before the rename leaves the old output
 * in place.
 */
#include "prepare_grid.h"

#include "file_error.h"
#include "grid_input.h"
#include "grid_input_messages.h"
#include "grid_overview.h"
#include "replacing_file.h"
#include "termination_cleanup.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// One row of tiles: what is read, converted and written at a time.
constexpr long StripRows = 512;
// The blocks written between flushes, and those read; far more than one strip of each.
constexpr std::int64_t WriteCacheBytes = std::int64_t{512} << 20;
// Heights read as doubles for conversion, a piece of a strip at a time.
constexpr std::size_t ConversionBytes = std::size_t{32} << 20;

// hardware_concurrency may give 0 when the number is unknown; the result is at least 1.
unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs work(first, end) over [0, count) in one piece per core; rethrows the failure of
// the earliest piece that failed, so that a refusal names the first bad cell.
template <typename Work>
void parallelFor(long count, Work&& work) {
    // Never more pieces than items, so none is empty: 3 items on 8 cores make 3 pieces.
    const long pieces = std::min<long>(count, cores());
    if (pieces <= 1) {
        if (count > 0) work(0L, count);
        return;
    }
    // One slot for each piece, so the threads need no lock. An exception that left a thread's
    // function would end the program, so each is caught and kept here.
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(pieces));
    std::vector<std::thread> threads;
    for (long p = 0; p < pieces; ++p)
        threads.emplace_back([&, p] {
            try {
                // Neighbouring pieces share a bound, so nothing is skipped or done twice: 10 items
                // in 4 pieces split at 0, 2, 5, 7 and 10.
                work(count * p / pieces, count * (p + 1) / pieces);
            } catch (...) {
                failures[static_cast<std::size_t>(p)] = std::current_exception();
            }
        });
    // All threads are joined before anything is thrown, since they use failures and the caller's
    // work by reference.
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

std::string reason(int errnoValue) { return std::strerror(errnoValue); }

// The prepared grid's own file beside the output, under a temporary name that a
// termination signal removes, renamed over the output once complete; dropped without
// that, it is removed and the output is as it was.
class FileBeside {
public:
    explicit FileBeside(const fs::path& output) : output_(output) {
        try {
            ReplacingFile::check(output);
        } catch (const FileError& failure) {
            throw ImportError(output, failure.what());
        }
        // A link is followed: the file it leads to is replaced and the link stays.
        target_ = output;
        struct stat info {};
        // lstat looks at the link itself; stat would follow it and never report one.
        if (::lstat(output.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            // Given a null buffer, realpath allocates the result, which has to be released with
            // free.
            if (char* real = ::realpath(output.c_str(), nullptr)) {
                target_ = real;
                std::free(real);
            }
        }
        if (::stat(target_.c_str(), &info) == 0) {
            // A replaced file keeps its permission bits; the mask drops the file type, so 0100644
            // becomes 0644.
            mode_ = info.st_mode & 07777;
        } else {
            // The umask can only be read by setting it, so it is put back at once. A new file gets
            // the usual mode: 0666 with umask 022 gives 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode_ = 0666 & ~mask;
        }
        // The temporary file goes into the target's own folder because rename cannot cross file
        // systems. A bare file name has an empty parent, which stands for the current folder.
        auto folder = target_.parent_path();
        if (folder.empty()) folder = ".";
        // Held to the end of the constructor, so that a termination signal does not fall between
        // creating the file and registering it.
        const TerminationHeld held;
        std::string name = (folder / ".quorvel-").native() + "XXXXXX";
        // mkostemp overwrites the six X in place, so name holds the real path afterwards. The
        // descriptor is not kept, as GDAL opens the file by its name.
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) fail("cannot create a temporary file beside it", errno);
        ::close(fd);
        // Set only once the file exists: an empty path_ means that there is nothing to remove, and
        // discard relies on it.
        path_ = name;
        registerTemporary(path_);
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;
    ~FileBeside() { discard(); }

    const fs::path& path() const noexcept { return path_; }

    // On the disk, then in place.
    void commit() {
        // GDAL wrote through a handle of its own, so the dataset must be closed by now. fdatasync
        // reaches the file's data whichever descriptor wrote it.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot write", errno);
        // mkostemp creates the file readable and writable by its owner alone, so the intended mode
        // is set before the file takes its final name.
        const bool synced = ::fdatasync(fd) == 0 && ::fchmod(fd, mode_) == 0;
        // close may change errno, so the cause of a failed sync or chmod is kept first.
        const int cause = errno;
        if (::close(fd) != 0 || !synced) fail("cannot write", synced ? errno : cause);
        {
            const TerminationHeld held;
            // If this fails, fail calls discard, which takes a second TerminationHeld while this
            // one is alive, so the holds have to nest.
            if (::rename(path_.c_str(), target_.c_str()) != 0) fail("cannot put the new file in place", errno);
            unregisterTemporary(path_);
            // The temporary name is gone after the rename; clearing path_ keeps the destructor
            // from trying to remove it.
            path_.clear();
        }
        auto folder = target_.parent_path();
        // Syncing the folder makes the rename itself last through a crash. The new file is already
        // in place, so a failure here is not reported.
        const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    // errnoValue is taken by value before discard runs, whose unlink could change errno. The
    // message names the output as the caller gave it, not the file a link led to.
    [[noreturn]] void fail(const std::string& what, int errnoValue) {
        discard();
        throw ImportError(output_, what + ": " + reason(errnoValue));
    }

    // Can run twice, first from fail and then from the destructor; the second call finds path_
    // empty and returns.
    void discard() noexcept {
        if (path_.empty()) return;
        const TerminationHeld held;
        ::unlink(path_.c_str());
        unregisterTemporary(path_);
        path_.clear();
    }

    fs::path output_, target_, path_;
    mode_t mode_ = 0644;
};

// How stored values become heights in whole metres, and which value means no data.
struct Conversion {
    bool copy = false;  // 16-bit metres: the values as they are
    // A height is the stored value times scale, plus offset.
    double scale = 1, offset = 0;
    // In the input's stored units, so it is compared before scale and offset are applied.
    std::optional<double> inputNoData;
    std::optional<std::int16_t> noData;  // the output's
};

// NaN fails the comparisons and gives false, as do 12.5 and -99999; -32768 gives true.
bool isInt16(double value) {
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max() &&
           value == std::floor(value);
}

// Chooses the output's no-data value. An input value of -9999 is kept, while -99999 or NaN becomes
// -32768. A floating-point grid that declares none gets -32768 as well, so that its NaN cells have
// a value to become; an integer grid without one gets none.
Conversion conversionOf(const SourceGrid& source) {
    Conversion conversion;
    GDALRasterBandH band = GDALGetRasterBand(source.dataset.get(), source.band);
    const GDALDataType type = GDALGetRasterDataType(band);
    conversion.scale = source.scale;
    conversion.offset = source.offset;
    conversion.copy = type == GDT_Int16 && source.scale == 1 && source.offset == 0;
    if (source.hasNoData) {
        conversion.inputNoData = source.noData;
        conversion.noData = isInt16(source.noData) ? static_cast<std::int16_t>(source.noData)
                                                   : std::numeric_limits<std::int16_t>::min();
    } else if (GDALDataTypeIsFloating(type)) {
        conversion.noData = std::numeric_limits<std::int16_t>::min();
    }
    return conversion;
}

// Gives the cell's centre, hence the halves: with a top edge at 90 and a gt[5] of -0.25, row 0 is
// at latitude 89.8750. Only the terms of an unrotated grid are used.
std::string position(const SourceGrid& source, long row, long column) {
    const auto& gt = source.geoTransform;
    char text[64];
    std::snprintf(text, sizeof text, "latitude %.4f, longitude %.4f", gt[3] + (double(row) + 0.5) * gt[5],
                  gt[0] + (double(column) + 0.5) * gt[1]);
    return text;
}

// Reads rows [first, first + count) of the band into out as heights.
void readStrip(const SourceGrid& source, const Conversion& conversion, const std::string& input, long first,
               long count, std::int16_t* out, std::vector<double>& values) {
    GDALRasterBandH band = GDALGetRasterBand(source.dataset.get(), source.band);
    const long width = source.width;
    const auto read = [&](long row, long rows, void* into, GDALDataType type) {
        // Clears earlier messages, so that a failure is reported with what this read left.
        resetGdalMessages();
        if (GDALRasterIO(band, GF_Read, 0, int(row), int(width), int(rows), into, int(width), int(rows), type, 0, 0) !=
            CE_None)
            throw ImportError(input, "GDAL cannot read it: " + gdalFailure("a read failed"));
    };
    if (conversion.copy) {
        read(first, count, out, GDT_Int16);
        return;
    }
    // 32 MiB hold 4194304 doubles, so a grid of 86400 columns is read 48 rows at a time. A row
    // wider than that is still read whole.
    const long piece = std::max<long>(1, long(ConversionBytes / sizeof(double)) / width);
    // The caller passes the same vector for each strip, so its memory is reused.
    values.resize(std::size_t(std::min(piece, count) * width));
    for (long row = first; row < first + count; row += piece) {
        const long rows = std::min(piece, first + count - row);
        read(row, rows, values.data(), GDT_Float64);
        std::int16_t* into = out + (row - first) * width;
        // Splits the cells rather than the rows; i / width and i % width give the row and column
        // back for the message.
        parallelFor(rows * width, [&](long begin, long end) {
            for (long i = begin; i < end; ++i) {
                const double value = values[std::size_t(i)];
                const bool missing = std::isnan(value) || (conversion.inputNoData && value == *conversion.inputNoData);
                if (missing && conversion.noData) {
                    into[i] = *conversion.noData;
                    continue;
                }
                // The range is checked after rounding: 32767.4 becomes 32767 and is accepted,
                // 32767.5 becomes 32768 and is refused. In the default rounding mode halves go to
                // even, so 2.5 gives 2.
                const double height = std::nearbyint(value * conversion.scale + conversion.offset);
                const bool inRange = height >= std::numeric_limits<std::int16_t>::min() &&
                                     height <= std::numeric_limits<std::int16_t>::max();
                // A real height equal to the no-data value is refused, because a reader of the
                // output would take the cell for missing.
                if (!inRange || (conversion.noData && height == *conversion.noData)) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%.17g", value * conversion.scale + conversion.offset);
                    throw ImportError(input, "the height " + std::string(text) + " at " +
                                                 position(source, row + i / width, i % width) +
                                                 (inRange ? " is the no-data value of the prepared grid"
                                                          : " is outside the 16-bit range after rounding"));
                }
                into[i] = static_cast<std::int16_t>(height);
            }
        });
    }
}

// A band of the output (the grid or one of its overviews), written a strip at a time;
// each full strip also makes the next level's rows.
struct Level {
    GDALRasterBandH band = nullptr;
    long width = 0, height = 0;
    // Stays empty for level 0, whose strips are written straight from the reader's buffers.
    std::vector<std::int16_t> rows;  // up to StripRows rows not written yet
    // held counts the rows waiting in rows; written counts those already in the file, and so is
    // also the row where the next write starts.
    long held = 0, written = 0;
};

class OverviewWriter {
public:
    OverviewWriter(std::vector<Level> levels, std::optional<std::int16_t> noData, const fs::path& output)
        : levels_(std::move(levels)), noData_(noData), output_(output) {
        for (std::size_t i = 1; i < levels_.size(); ++i)
            levels_[i].rows.resize(std::size_t(StripRows * levels_[i].width));
    }

    // Level 0's next strip.
    void add(const std::int16_t* rows, long count) {
        write(levels_[0], rows, count);
        // Comes after the write, since write advances written, from which the last strip is
        // recognised.
        feed(1, rows, count, levels_[0].written == levels_[0].height);
    }

private:
    void write(Level& level, const std::int16_t* rows, long count) {
        resetGdalMessages();
        // The flush pushes the blocks out now, so a full disk shows up at this strip and not only
        // at the close.
        if (GDALRasterIO(level.band, GF_Write, 0, int(level.written), int(level.width), int(count),
                         const_cast<std::int16_t*>(rows), int(level.width), int(count), GDT_Int16, 0, 0) != CE_None ||
            GDALFlushRasterCache(level.band) != CE_None)
            throw ImportError(output_, "cannot write it: " + gdalFailure("a write failed"));
        level.written += count;
    }

    // Halves count rows of the level above into level index; last: they are its last.
    void feed(std::size_t index, const std::int16_t* above, long count, bool last) {
        if (index >= levels_.size()) return;
        Level& level = levels_[index];
        const long aboveWidth = levels_[index - 1].width;
        // Only the last strip of a level can have an odd number of rows, as the others have 512,
        // so no pair of rows is ever split between two calls.
        const long made = (count + 1) / 2;
        // Appends after the rows already held. A full strip makes 256 rows, so two of them fill
        // the buffer exactly.
        std::int16_t* into = level.rows.data() + level.held * level.width;
        parallelFor(made, [&](long begin, long end) {
            for (long r = begin; r < end; ++r) {
                const std::int16_t* top = above + 2 * r * aboveWidth;
                const std::int16_t* bottom = 2 * r + 1 < count ? top + aboveWidth : nullptr;
                halveRows(top, bottom, aboveWidth, noData_, into + r * level.width);
            }
        });
        level.held += made;
        // For 1300 rows the strips are 512, 512 and 276. Level 1 gets 256 and 256, writes 512,
        // then gets 138 and writes them as its last. Level 2 gets 256 and 69 and writes 325 at
        // once.
        if (level.held == StripRows || last) {
            write(level, level.rows.data(), level.held);
            const long held = level.held;
            // Reset before going deeper, while the rows themselves stay valid: the next level only
            // reads them and writes to its own buffer.
            level.held = 0;
            feed(index + 1, level.rows.data(), held, last);
        }
    }

    std::vector<Level> levels_;
    std::optional<std::int16_t> noData_;
    fs::path output_;
};

// The caller owns the dataset returned and has to close it. GDAL writes to file, the temporary
// name, while errors name output.
GDALDatasetH createOutput(const fs::path& file, const SourceGrid& source, const Conversion& conversion,
                          Compression compression, const fs::path& output) {
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver) throw ImportError(output, "GDAL has no GeoTIFF driver");
    // DEFLATE at level 5, not GDAL's 6: at 6 the DEFLATE library turns to a slower search
    // that takes two and a half times the work (nearly all of a run's) for files 1.6 %
    // smaller.
    const char* options[] = {"TILED=YES",
                             "BLOCKXSIZE=512",
                             "BLOCKYSIZE=512",
                             compression == Compression::Zstd ? "COMPRESS=ZSTD" : "COMPRESS=DEFLATE",
                             compression == Compression::Zstd ? "ZSTD_LEVEL=9" : "ZLEVEL=5",
                             "PREDICTOR=2",
                             "BIGTIFF=IF_SAFER",
                             "NUM_THREADS=ALL_CPUS",
                             nullptr};
    resetGdalMessages();
    GDALDatasetH dataset = GDALCreate(driver, file.c_str(), source.width, source.height, 1, GDT_Int16,
                                      const_cast<char**>(options));
    if (!dataset) throw ImportError(output, "cannot write it: " + gdalFailure("GDAL cannot create a GeoTIFF"));
    const auto failed = [&](const char* what) {
        // The message is taken before the close, which could replace it.
        const std::string text = gdalFailure(what);
        GDALClose(dataset);
        throw ImportError(output, "cannot write it: " + text);
    };
    // The cells' corners or centres, before the geotransform that they qualify.
    if (const char* area = GDALGetMetadataItem(source.dataset.get(), GDALMD_AREA_OR_POINT, nullptr))
        GDALSetMetadataItem(dataset, GDALMD_AREA_OR_POINT, area, nullptr);
    double transform[6];
    std::copy(source.geoTransform.begin(), source.geoTransform.end(), transform);
    if (GDALSetGeoTransform(dataset, transform) != CE_None) failed("GDAL cannot write the geotransform");
    // A grid without a coordinate system was taken for longitudes and latitudes.
    OGRSpatialReferenceH system = GDALGetSpatialRef(source.dataset.get());
    OGRSpatialReferenceH wgs84 = nullptr;
    if (!system) {
        wgs84 = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(wgs84, 4326);
        system = wgs84;
    }
    // The dataset keeps its own copy, so wgs84 can be released at once, and before failed throws.
    const CPLErr set = GDALSetSpatialRef(dataset, system);
    if (wgs84) OSRDestroySpatialReference(wgs84);
    if (set != CE_None) failed("GDAL cannot write the coordinate system");
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    GDALSetRasterUnitType(band, "m");
    if (conversion.noData && GDALSetRasterNoDataValue(band, *conversion.noData) != CE_None)
        failed("GDAL cannot write the no-data value");
    const int levels = overviewLevels(source.width);
    if (levels > 0) {
        std::vector<int> factors;
        // Factors 2, 4, 8 and so on. A width of 86400 halves seven times to reach 675, so the last
        // factor is 128; a grid of at most 1024 columns gets no overviews.
        for (int i = 1; i <= levels; ++i) factors.push_back(1 << i);
        // Empty levels, filled below as the grid's rows go by.
        if (GDALBuildOverviews(dataset, "NONE", levels, factors.data(), 0, nullptr, nullptr, nullptr) != CE_None)
            failed("GDAL cannot make the overviews");
    }
    return dataset;
}

}  // namespace

void prepareGrid(const std::string& input, const fs::path& output, const PrepareOptions& options) {
    // Before the work that would otherwise be lost.
    try {
        ReplacingFile::check(output);
    } catch (const FileError& failure) {
        throw ImportError(output, failure.what());
    }
    setUpGridInput();
    // Blocks are read and compressed on every core; the overviews' tiles are the grid's.
    GDALSetCacheMax64(WriteCacheBytes);
    CPLSetConfigOption("GDAL_NUM_THREADS", "ALL_CPUS");
    CPLSetConfigOption("GDAL_TIFF_OVR_BLOCKSIZE", "512");
    QuietGdal quiet;
    const SourceGrid source = openCheckedInput(input, options.band, Coverage::GlobalOrRegional, output);
    const Conversion conversion = conversionOf(source);

    FileBeside file(output);
    GDALDatasetH dataset = createOutput(file.path(), source, conversion, options.compression, output);
    std::vector<Level> levels(1);
    levels[0] = {GDALGetRasterBand(dataset, 1), source.width, source.height, {}, 0, 0};
    for (int i = 0; i < GDALGetOverviewCount(levels[0].band); ++i) {
        GDALRasterBandH band = GDALGetOverview(levels[0].band, i);
        const Level& above = levels.back();
        // Copied out before push_back below, which may move the vector's elements and leave above
        // dangling. Odd sizes round up: 1351 gives 676.
        const long width = (above.width + 1) / 2, height = (above.height + 1) / 2;
        // halveRows makes rows of exactly this width, so a band of another size could not take
        // them.
        if (GDALGetRasterBandXSize(band) != width || GDALGetRasterBandYSize(band) != height) {
            GDALClose(dataset);
            throw ImportError(output, "GDAL made an overview of another size than half the one before");
        }
        levels.push_back({band, width, height, {}, 0, 0});
    }

    try {
        OverviewWriter writer(std::move(levels), conversion.noData, output);
        // The next strip is read while this one is written.
        std::vector<std::int16_t> strips[2];
        for (auto& strip : strips) strip.resize(std::size_t(std::min(StripRows, long(source.height)) * source.width));
        // Shared by all reads without a lock, because a new read starts only after get() has ended
        // the one before.
        std::vector<double> values;
        const auto rowsFrom = [&](long first) { return std::min(StripRows, source.height - first); };
        const auto readAsync = [&](long first, std::int16_t* into) {
            return std::async(std::launch::async, [&, first, into] {
                // GDAL's handlers and messages are the reading thread's own.
                const QuietGdal quietHere;
                guardedInput(input, [&] { readStrip(source, conversion, input, first, rowsFrom(first), into, values); });
            });
        };
        auto next = readAsync(0, strips[0].data());
        for (long first = 0, k = 0; first < source.height; first += StripRows, ++k) {
            // Rethrows a failure of the read, so a strip that was not read completely is never
            // written.
            next.get();
            // The two buffers take turns: while strip k is written from one, strip k + 1 is read
            // into the other.
            if (first + StripRows < source.height) next = readAsync(first + StripRows, strips[(k + 1) % 2].data());
            try {
                writer.add(strips[k % 2].data(), rowsFrom(first));
            } catch (...) {
                // The reader still uses the other buffer, values and source, so it has to end
                // before they are destroyed. After the last strip no read is pending and next is
                // not valid. The write's failure is the one passed on.
                if (next.valid()) next.wait();
                throw;
            }
            if (options.progress) options.progress(double(first + rowsFrom(first)) / double(source.height));
        }
    } catch (...) {
        // The dataset is a bare handle that no destructor closes. The temporary file is removed
        // afterwards, when file goes out of scope.
        GDALClose(dataset);
        throw;
    }
    resetGdalMessages();
    // The close writes the blocks and TIFF structures still pending, so it can fail too; the error
    // state, cleared just before, tells.
    GDALClose(dataset);
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
        throw ImportError(output, "cannot write it: " + gdalFailure("GDAL could not finish the file"));
    file.commit();
}

}  // namespace quorvel
