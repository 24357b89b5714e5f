#include "common/NumberText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace ecosim {
namespace {

template <class Real>
std::string ToChars(Real value, std::chars_format format, int precision) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

// Whether a well-formed decimal number that is not zero is at least 1 in magnitude: its
// first significant digit stands at or above the units place once the exponent is applied.
bool DecimalOrderIsPositive(std::string_view number) {
    const auto e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (parsed.ec == std::errc::result_out_of_range) {
            exponent = digits.front() == '-' ? -(1LL << 60) : (1LL << 60);
        }
        exponent = std::clamp(exponent, -(1LL << 60), 1LL << 60);
    }
    const auto point = mantissa.find('.');
    const long long units = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    const auto significant = mantissa.find_first_of("123456789");
    if (significant == std::string_view::npos) return false;
    const long long position = static_cast<long long>(significant);
    // The power of ten of the first significant digit.
    const long long order = position < units ? units - position - 1 : units - position;
    return order + exponent >= 0;
}

}  // namespace

namespace {

// printf's "%.6f" of a value below 2^53 / 10^6 in magnitude, computed exactly: the value
// is m * 2^e with an integer m, so value * 10^6 = m * 10^6 * 2^e is an integer shifted
// right by -e bits, rounded half to even on its exact bits. nullptr for other values.
// readBack receives what the text reads as: its millionths, below 2^53, and a million are
// exact doubles, so their quotient is the correctly rounded value of the text.
char* WriteFixed6Exactly(char* first, double value, double* readBack = nullptr) {
    if (!(std::fabs(value) < 9.0e9)) return nullptr;  // also every NaN and infinity
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    // |value| = mantissa * 2^-shift with an integer mantissa below 2^53; below 9e9 the
    // shift is always positive. Subnormals are far below half a millionth.
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 1000000u;
    unsigned long long units = 0;  // |value| in millionths, rounded
    if (biased == 0 || shift >= 120) {
        units = 0;  // far below half a millionth
    } else {
        const unsigned __int128 one = 1;
        const unsigned __int128 kept = scaled >> shift;
        const unsigned __int128 rest = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        units = static_cast<unsigned long long>(kept);
        if (rest > half || (rest == half && (kept & 1) != 0)) ++units;
    }
    if (readBack != nullptr) {
        const double read = static_cast<double>(units) / 1e6;
        *readBack = std::signbit(value) ? -read : read;
    }
    // Written in place: the sign, the whole part, the point and six decimals, two digits
    // at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (std::signbit(value)) *first++ = '-';
    const unsigned long long whole = units / 1000000u;
    const auto fraction = static_cast<unsigned>(units - whole * 1000000u);
    if (whole < 10) {
        *first++ = static_cast<char>('0' + whole);
    } else {
        first = std::to_chars(first, first + 24, whole).ptr;
    }
    *first = '.';
    const unsigned high = fraction / 10000u, rest = fraction % 10000u;
    std::memcpy(first + 1, kPairs + 2 * high, 2);
    std::memcpy(first + 3, kPairs + 2 * (rest / 100u), 2);
    std::memcpy(first + 5, kPairs + 2 * (rest % 100u), 2);
    return first + 7;
}

}  // namespace

char* WriteFixed6(char* first, char* last, double value) {
    if (last - first >= kFixed6Room) {
        if (char* end = WriteFixed6Exactly(first, value)) return end;
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, 6).ptr;
}

char* WriteFixed6(char* first, char* last, double value, double& readBack) {
    if (last - first >= kFixed6Room) {
        if (char* end = WriteFixed6Exactly(first, value, &readBack)) return end;
    }
    char* const end = std::to_chars(first, last, value, std::chars_format::fixed, 6).ptr;
    readBack = ParseFiniteDecimal(std::string_view(first, static_cast<std::size_t>(end - first)))
                   .value_or(std::numeric_limits<double>::quiet_NaN());
    return end;
}

std::string FormatFixed6(double value) {
    char text[kFixed6Room];
    return std::string(text, WriteFixed6(text, text + sizeof text, value));
}

std::string FormatGeneral6(double value) {
    return ToChars(value, std::chars_format::general, 6);
}

std::string FormatGeneral6(long double value) {
    return ToChars(value, std::chars_format::general, 6);
}

std::string FormatGeneral6OrEmpty(double value) {
    return std::isnan(value) ? std::string() : FormatGeneral6(value);
}

std::string FormatOneDecimal(double value) {
    return ToChars(value, std::chars_format::fixed, 1);
}

std::string FormatShortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

// "[+-]digits[.digits]" with at most 15 digits in all, read exactly as from_chars reads it:
// the digits form an integer below 2^53 and the scale a power of ten below 2^53, both exact
// in a double, so their quotient is the correctly rounded value. Ethogram tables are made
// of such texts, thousands of them at every episode end.
std::optional<double> ParseShortDecimal(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    bool digitBeforePoint = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (point) {
                ++decimals;
            } else {
                digitBeforePoint = true;
            }
        } else if (c == '.' && !point && digitBeforePoint) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digitBeforePoint || (point && decimals == 0)) return std::nullopt;
    const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -value : value;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const std::optional<double> value = ParseShortDecimal(text)) return value;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading '+'; a typed "+0.5" is still a number.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // "1e999" overflows: report it as the infinity it denotes, so callers refuse it
        // as not finite; an underflow such as "1e-999" is zero. Which of the two it is
        // shows in the decimal order of the number, not in the exponent alone: a
        // 400-digit integer overflows, "0.(400 zeros)1e5" underflows.
        const bool negative = *first == '-';
        if (DecimalOrderIsPositive(std::string_view(first, last - first))) {
            return negative ? -HUGE_VAL : HUGE_VAL;
        }
        return negative ? -0.0 : 0.0;
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

std::optional<double> ParseFiniteDecimal(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string NotAFloatMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

}  // namespace ecosim
