#include "grid_overview.h"

#include <cmath>

namespace quorvel {

int overviewLevels(long width) {
    int levels = 0;
    for (; width > SmallestOverviewColumns; width = (width + 1) / 2) ++levels;
    return levels;
}

void halveRows(const std::int16_t* top, const std::int16_t* bottom, long width, std::optional<std::int16_t> noData,
               std::int16_t* out) {
    const long pairs = width / 2;
    if (!noData) {
        // Every cell counts: sums of whole metres over two or four cells, whose quotients
        // are exact in a double and so round to even exactly.
        const auto mean = [](int sum, int count) {
            return static_cast<std::int16_t>(std::nearbyint(static_cast<double>(sum) / count));
        };
        for (long c = 0; c < pairs; ++c) {
            const int sum = top[2 * c] + top[2 * c + 1] + (bottom ? bottom[2 * c] + bottom[2 * c + 1] : 0);
            out[c] = mean(sum, bottom ? 4 : 2);
        }
        if (width % 2) out[pairs] = mean(top[width - 1] + (bottom ? bottom[width - 1] : 0), bottom ? 2 : 1);
        return;
    }
    const int missing = *noData;
    for (long c = 0; c < (width + 1) / 2; ++c) {
        int sum = 0, count = 0;
        const auto add = [&](const std::int16_t* row, long column) {
            if (!row || column >= width || row[column] == missing) return;
            sum += row[column];
            ++count;
        };
        add(top, 2 * c);
        add(top, 2 * c + 1);
        add(bottom, 2 * c);
        add(bottom, 2 * c + 1);
        // sum / 3 is never a half, so the correctly rounded quotient rounds as the exact one.
        out[c] = count ? static_cast<std::int16_t>(std::nearbyint(static_cast<double>(sum) / count))
                       : static_cast<std::int16_t>(missing);
    }
}

}  // namespace quorvel
