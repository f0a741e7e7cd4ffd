#pragma once

#include <string>

namespace quorvel {

// While one lives, GDAL's messages stay off the terminal: the import says what failed
// in its own refusals.
class QuietGdal {
public:
    QuietGdal();
    ~QuietGdal();
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

// Forgets GDAL's messages so far.
void resetGdalMessages();

// GDAL's last message since resetGdalMessages(), or fallback when it gave none; it
// starts with "out of memory: " when any failure on the way was for want of memory,
// which GDAL passes on under a message of its own ("GetBlockRef failed at ...").
std::string gdalFailure(const char* fallback);

}  // namespace quorvel
