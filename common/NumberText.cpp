#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ecosim {
namespace {

template <class Real>
std::string ToChars(Real value, std::chars_format format, int precision) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatFixed6(double value) { return ToChars(value, std::chars_format::fixed, 6); }

std::string FormatGeneral6(double value) {
    return ToChars(value, std::chars_format::general, 6);
}

std::string FormatGeneral6(long double value) {
    return ToChars(value, std::chars_format::general, 6);
}

std::string FormatOneDecimal(double value) {
    return ToChars(value, std::chars_format::fixed, 1);
}

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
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
        // as not finite; an underflow such as "1e-999" is zero.
        const bool negative = text.find('-') == 0 || (text.size() > 1 && text[0] == '+' && text[1] == '-');
        const auto e = text.find_first_of("eE");
        const bool hugeExponent = e != std::string_view::npos && text.find('-', e) == std::string_view::npos;
        if (hugeExponent) return negative ? -HUGE_VAL : HUGE_VAL;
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
