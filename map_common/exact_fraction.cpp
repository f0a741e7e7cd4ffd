/*
 * Does exact arithmetic on 128-bit numerators and denominators, and turns decimal text into such
 * fractions. Results are built through Fraction::of, whose reduced form with a positive
 * denominator lets equality compare the two fields directly. Sums and products go through
 * checkedAdd and checkedMul, which throw FractionOverflow instead of wrapping.
 */
#include "exact_fraction.h"

#include <cctype>

namespace quorvel {

namespace {

Wide absolute(Wide v) { return v < 0 ? -v : v; }

// Euclid's method on magnitudes: 12 and 18 give 6. With a zero numerator it returns the
// denominator, so 0/7 reduces to 0/1.
Wide gcd(Wide a, Wide b) {
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

__extension__ typedef unsigned __int128 UnsignedWide;

// The largest magnitude kept, so that every value can be negated.
constexpr Wide Limit = static_cast<Wide>(~UnsignedWide{0} >> 1) - 1;

// 10^38 still fits; an exponent of 39 throws FractionOverflow.
Wide powerOfTen(int exponent) {
    Wide p = 1;
    for (int i = 0; i < exponent; ++i) p = checkedMul(p, 10);
    return p;
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

Wide checkedAdd(Wide a, Wide b) {
    Wide sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || absolute(sum) > Limit) throw FractionOverflow();
    return sum;
}

Wide checkedMul(Wide a, Wide b) {
    Wide product = 0;
    if (__builtin_mul_overflow(a, b, &product) || absolute(product) > Limit) throw FractionOverflow();
    return product;
}

Fraction Fraction::of(Wide num, Wide den) {
    // The sign moves to the numerator: 3/-6 becomes -3/6, then -1/2.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Wide common = gcd(num, den);
    Fraction f;
    f.num_ = common > 1 ? num / common : num;
    f.den_ = common > 1 ? den / common : den;
    return f;
}

Fraction operator+(const Fraction& a, const Fraction& b) {
    if (a.den_ == b.den_) return Fraction::of(checkedAdd(a.num_, b.num_), a.den_);
    return Fraction::of(checkedAdd(checkedMul(a.num_, b.den_), checkedMul(b.num_, a.den_)),
                        checkedMul(a.den_, b.den_));
}

Fraction operator-(const Fraction& a, const Fraction& b) { return a + Fraction::of(-b.num_, b.den_); }

Fraction operator*(const Fraction& a, const Fraction& b) {
    // Cross-reducing first keeps the products as small as the result allows.
    const Wide g1 = gcd(a.num_, b.den_);
    // For 4/9 x 3/8, g1 is 4 and g2 is 3, leaving 1/3 x 1/2 = 1/6 without ever forming 12/72.
    const Wide g2 = gcd(b.num_, a.den_);
    const Wide n1 = g1 > 1 ? a.num_ / g1 : a.num_, d2 = g1 > 1 ? b.den_ / g1 : b.den_;
    const Wide n2 = g2 > 1 ? b.num_ / g2 : b.num_, d1 = g2 > 1 ? a.den_ / g2 : a.den_;
    return Fraction::of(checkedMul(n1, n2), checkedMul(d1, d2));
}

Fraction operator/(const Fraction& a, const Fraction& b) {
    if (b.num_ == 0) throw std::domain_error("division by zero");
    return a * Fraction::of(b.den_, b.num_);
}

bool operator<(const Fraction& a, const Fraction& b) {
    if (a.den_ == b.den_) return a.num_ < b.num_;
    // Cross-multiplying keeps the order only because both denominators are positive. It can throw,
    // and so can the other orderings built on it.
    return checkedMul(a.num_, b.den_) < checkedMul(b.num_, a.den_);
}

// Gathers the digits as one whole number and counts the decimals, then scales by a power of ten:
// "-0.875" gives 875 with 3 decimals, so -875/1000, reduced to -7/8.
std::optional<Fraction> parseDecimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    Wide digits = 0;
    int decimals = 0;
    int digitCount = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++digitCount)
        digits = checkedAdd(checkedMul(digits, 10), text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digitCount, ++decimals)
            digits = checkedAdd(checkedMul(digits, 10), text[i] - '0');
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass but "." does not.
    if (digitCount == 0) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        int exponentDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++exponentDigits) {
            exponent = exponent * 10 + (text[i] - '0');
            // Stops a long exponent before it can overflow the int.
            if (exponent > 1000) throw FractionOverflow();
        }
        if (exponentDigits == 0) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    const int scale = exponent - decimals;
    if (negative) digits = -digits;
    // Zero returns before any power of ten is worked out, so "0e500" is 0 rather than an overflow.
    if (digits == 0) return Fraction();
    if (scale >= 0) return Fraction::of(checkedMul(digits, powerOfTen(scale)), 1);
    return Fraction::of(digits, powerOfTen(-scale));
}

}  // namespace quorvel
