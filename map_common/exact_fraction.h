#pragma once

// Exact fractions over 128-bit integers, for checking colour tables whose heights and
// colours are decimals: slices meet, overlap or leave a gap, and values lie in their
// range or not, by the numbers as written rather than by their nearest doubles.

#include <optional>
#include <stdexcept>
#include <string_view>

namespace quorvel {

__extension__ typedef __int128 Wide;

// A value that needs more than 128 bits on the way, which no sensible table does.
struct FractionOverflow : std::exception {
    const char* what() const noexcept override { return "numbers too long to work with exactly"; }
};

Wide checkedAdd(Wide a, Wide b);
Wide checkedMul(Wide a, Wide b);

class Fraction {
public:
    Fraction() = default;
    Fraction(long long whole) : num_(whole) {}  // NOLINT: a whole number is a fraction
    // num / den, reduced; den must not be 0.
    static Fraction of(Wide num, Wide den);

    Wide num() const noexcept { return num_; }
    Wide den() const noexcept { return den_; }
    double toDouble() const noexcept { return static_cast<double>(num_) / static_cast<double>(den_); }

    friend Fraction operator+(const Fraction& a, const Fraction& b);
    friend Fraction operator-(const Fraction& a, const Fraction& b);
    friend Fraction operator*(const Fraction& a, const Fraction& b);
    friend Fraction operator/(const Fraction& a, const Fraction& b);
    friend bool operator==(const Fraction& a, const Fraction& b) { return a.num_ == b.num_ && a.den_ == b.den_; }
    friend bool operator<(const Fraction& a, const Fraction& b);
    friend bool operator<=(const Fraction& a, const Fraction& b) { return !(b < a); }
    friend bool operator>(const Fraction& a, const Fraction& b) { return b < a; }
    friend bool operator>=(const Fraction& a, const Fraction& b) { return !(a < b); }

private:
    Wide num_ = 0;
    Wide den_ = 1;  // always positive, and shares no factor with num_
};

// A decimal number as text ("-0.875", "1e3", "+.5") exactly; nothing when the text is not
// one. Throws FractionOverflow for more digits than 128 bits hold.
std::optional<Fraction> parseDecimal(std::string_view text);

}  // namespace quorvel
