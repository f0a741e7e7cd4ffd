#pragma once

#include "colour_table_file.h"
#include "temp_folder.h"

#include <string>

namespace quorvel::test {

// `gmt grdimage` on a grid that holds every height from lowest to highest once, left
// to right: GMT's own colour for each height, under any table GMT is given.
class GmtPainter {
public:
    explicit GmtPainter(HeightRange grid);
    static bool available();

    // GMT's picture under the table (a file, or a name GMT knows), three bytes a height
    // from the lowest; empty when GMT fails. environment: variables for GMT's run.
    std::string paint(const std::string& table, const std::string& environment = {}) const;
    // How many of the grid's heights GMT colours otherwise than ours (-1 when GMT fails),
    // the first few described in first.
    int differences(const std::string& table, const HeightColours& ours, std::string& first,
                    const std::string& environment = {}) const;

private:
    bool run(const std::string& command) const;

    HeightRange grid_;
    TempFolder folder_;
    bool made_ = false;
};

}  // namespace quorvel::test
