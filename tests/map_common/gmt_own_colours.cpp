// GMT's own colour for every height of a grid: `gmt grdimage` draws a grid that holds
// every height of a range once, one pixel a height.
#include "gmt_own_colours.h"

#include "shell_command.h"

#include <cstdlib>
#include <fstream>

namespace quorvel::test {

GmtPainter::GmtPainter(HeightRange grid) : grid_(grid) {
    {
        std::ofstream xyz(folder_ / "heights.xyz");
        for (int h = grid.lowest, i = 0; h <= grid.highest; ++h, ++i) xyz << i << " 0 " << h << "\n" << i << " 1 " << h << "\n";
    }
    const int last = int{grid.highest} - grid.lowest;
    // One node a height; a single height still needs two columns.
    made_ = run("gmt xyz2grd heights.xyz -R0/" + std::to_string(last == 0 ? 1 : last) + "/0/1 -I1 -Gheights.nc");
}

bool GmtPainter::available() { return std::system("command -v gmt >/dev/null 2>&1") == 0; }

bool GmtPainter::run(const std::string& command) const {
    return std::system(("cd " + quoted(folder_.path().string()) + " && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string GmtPainter::paint(const std::string& table, const std::string& environment) const {
    if (!made_) return {};
    const std::size_t count = static_cast<std::size_t>(int{grid_.highest} - grid_.lowest + 1);
    const std::size_t columns = count + (grid_.lowest == grid_.highest ? 1 : 0);
    if (!run(environment + " gmt grdimage heights.nc -JX" + std::to_string(columns) + "p/2p -C" + quoted(table) +
             " -Acolours.ppm"))
        return {};
    // P6 (or P5 for a grey table), GMT's comment, the size and the largest level, then
    // the pixels of the first row.
    const std::string picture = textOf(folder_ / "colours.ppm");
    std::size_t at = 0;
    for (int line = 0; line < 4 && at != std::string::npos; ++line)
        if ((at = picture.find('\n', at)) != std::string::npos) ++at;
    if (at == std::string::npos || picture.size() < 2) return {};
    const bool grey = picture.starts_with("P5");
    const std::string pixels = picture.substr(at, (grey ? 1 : 3) * count);
    if (pixels.size() != (grey ? 1 : 3) * count) return {};
    if (!grey) return pixels;
    std::string rgb;
    for (char level : pixels) rgb.append(3, level);
    return rgb;
}

int GmtPainter::differences(const std::string& table, const HeightColours& ours, std::string& first,
                            const std::string& environment) const {
    const std::string gmt = paint(table, environment);
    if (gmt.empty()) {
        first = "gmt grdimage failed on " + table;
        return -1;
    }
    int differing = 0;
    for (int h = grid_.lowest, i = 0; h <= grid_.highest; ++h, ++i) {
        const Rgb c = ours.rgb(static_cast<std::int16_t>(h));
        const auto* g = reinterpret_cast<const unsigned char*>(gmt.data()) + 3 * i;
        if (c.red == g[0] && c.green == g[1] && c.blue == g[2]) continue;
        if (differing++ < 3)
            first += " " + std::to_string(h) + " m: " + std::to_string(c.red) + "/" + std::to_string(c.green) + "/" +
                     std::to_string(c.blue) + ", GMT " + std::to_string(g[0]) + "/" + std::to_string(g[1]) + "/" +
                     std::to_string(g[2]) + ";";
    }
    return differing;
}

}  // namespace quorvel::test
