#pragma once

// Bands of rows made side by side and used in order: the workers make bands (colour
// their rows, compress them) on every thread while the caller's thread hands each
// finished band, in band order, to whatever writes it. What each band holds depends only
// on the band, never on which thread made it or when, so the result is the same whatever
// the number of threads.

#include <cstddef>
#include <functional>

namespace quorvel {

// Rows split into bands of rowsPerBand rows from the top (the last band may be shorter).
struct RowBands {
    int rows = 0;
    int rowsPerBand = 1;

    // Bands of about targetBytes each, whole rows of rowBytes, at least one row a band.
    static RowBands ofAbout(int rows, std::size_t rowBytes, std::size_t targetBytes);

    int count() const noexcept { return rows == 0 ? 0 : (rows + rowsPerBand - 1) / rowsPerBand; }
    int firstRow(int band) const noexcept { return band * rowsPerBand; }
    int endRow(int band) const noexcept { return band + 1 == count() ? rows : (band + 1) * rowsPerBand; }
};

class BandPipeline {
public:
    // Makes `bands` bands on `threads` threads, the caller's among them (0 for every
    // core, never more threads than bands); at most slotCount() bands are made ahead of
    // the next one to be used.
    BandPipeline(int bands, int threads);

    int threads() const noexcept { return threads_; }
    // The buffers a caller keeps: band b is made into and used from slot b % slotCount(),
    // which is not given to another band until b has been used.
    int slotCount() const noexcept { return slotCount_; }

    // Workers are numbered from 0 to threads() - 1, the caller's thread 0; a worker makes
    // one band at a time, so state kept per worker needs no lock.
    using Make = std::function<void(int band, int slot, int worker)>;
    using Use = std::function<void(int band, int slot)>;

    // Which failure comes out when makes of several bands throw.
    enum class Reported {
        LowestBand,   // the run stops at the first failing band
        HighestBand,  // every band is still made (and no more used), to find the last one
    };

    // Runs make for every band, on the workers, and use for every band in band order on
    // the caller's thread, each after its band's make. running, when given, is called on
    // the caller's thread once every other worker's thread has been started, before the
    // caller makes or uses a band. A make that throws ends the use of bands there, after
    // the bands before it were used, and its exception (the lowest or the highest failing
    // band's, as reported says) is rethrown. An exception from use or running stops the
    // run at once and is rethrown. Either way every worker has stopped when run returns.
    void run(const Make& make, const Use& use, Reported reported = Reported::LowestBand,
             const std::function<void()>& running = nullptr) const;

private:
    int bands_;
    int threads_;
    int slotCount_;
};

}  // namespace quorvel
