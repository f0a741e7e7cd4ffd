#include "band_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// Bands are used in order, each once, after it was made, whatever the number of threads;
// a slot is not made into again before its band was used.
TEST(BandPipeline, UsesEveryBandOnceInOrderWhateverTheThreads) {
    for (int threads : {1, 2, 3, 8, 40}) {
        const BandPipeline pipeline(25, threads);
        EXPECT_LE(pipeline.threads(), 25);
        std::vector<std::atomic<int>> slotHolds(pipeline.slotCount());
        std::vector<int> slotBand(pipeline.slotCount(), -1);
        std::vector<int> used;
        std::atomic<bool> overwritten = false;
        pipeline.run(
            [&](int band, int slot, int worker) {
                EXPECT_LT(worker, pipeline.threads());
                if (slotHolds[slot]++ != 0) overwritten = true;
                slotBand[slot] = band;
            },
            [&](int band, int slot) {
                EXPECT_EQ(slotBand[slot], band);
                used.push_back(band);
                --slotHolds[slot];
            });
        std::vector<int> all(25);
        for (int i = 0; i < 25; ++i) all[i] = i;
        EXPECT_EQ(used, all) << threads << " threads";
        EXPECT_FALSE(overwritten) << threads << " threads";
    }
}

// When several bands fail, the lowest or the highest one's failure comes out, as asked,
// after every band before the lowest was used; a failing use stops the run at once.
TEST(BandPipeline, ReportsTheFailureAskedFor) {
    for (int threads : {1, 2, 7}) {
        for (auto [reported, expected] : {std::pair{BandPipeline::Reported::LowestBand, "band 11"},
                                          std::pair{BandPipeline::Reported::HighestBand, "band 20"}}) {
            std::vector<int> used;
            try {
                BandPipeline(30, threads).run(
                    [](int band, int, int) {
                        if (band == 11 || band == 12 || band == 20)
                            throw std::runtime_error("band " + std::to_string(band));
                    },
                    [&](int band, int) { used.push_back(band); }, reported);
                ADD_FAILURE() << "no failure came out";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), expected) << threads << " threads";
            }
            EXPECT_EQ(used.size(), 11u) << threads << " threads";
        }

        int uses = 0;
        EXPECT_THROW(BandPipeline(30, threads).run([](int, int, int) {},
                                                   [&](int band, int) {
                                                       ++uses;
                                                       if (band == 3) throw std::runtime_error("disk full");
                                                   }),
                     std::runtime_error);
        EXPECT_EQ(uses, 4);
    }
}

}  // namespace
}  // namespace quorvel
