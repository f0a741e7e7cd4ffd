#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A centre longitude as people write one, the same in the window's dialog and on the
// command line: digits with a point and a sign at most, from -180 to 180. No exponent,
// no "nan" or "inf", no grouping, no decimal comma and nothing around it: the centre of
// a map is typed, not computed, and anything else is more likely a slip. Read and
// written alike in every locale.
std::optional<double> centreLongitudeFromText(std::string_view text);

// A centre latitude the same way, from -90 to 90: what the globe turns towards.
std::optional<double> centreLatitudeFromText(std::string_view text);

// The centre as such a text, in as few digits as give it back exactly: "180", "-75.25".
std::string centreLongitudeText(double centre);

}  // namespace quorvel
