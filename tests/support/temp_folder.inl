#pragma once

#include <fstream>
#include <stdexcept>

namespace quorvel::test {

template <typename F>
void writeElevationFile(const std::filesystem::path& file, bool datLayout, int records,
                        F heightOf) {
    const int cells = datLayout ? 4320 : 4321;
    std::vector<char> record(static_cast<std::size_t>(cells) * 2);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    for (int n = 1; n <= records; ++n) {
        for (int i = 0; i < cells; ++i) {
            auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(heightOf(n, i)));
            char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
            record[2 * static_cast<std::size_t>(i)] = datLayout ? hi : lo;
            record[2 * static_cast<std::size_t>(i) + 1] = datLayout ? lo : hi;
        }
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}

}  // namespace quorvel::test
