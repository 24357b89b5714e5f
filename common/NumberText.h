#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// Number texts that never depend on the process's locale: the record files are read by
// other programs and always use "." as the decimal point.

// printf's "%.6f": 0.500000, -1.000000.
std::string FormatFixed6(double value);
// The same, written at first; returns its end. Room for every double: kFixed6Room.
inline constexpr int kFixed6Room = 400;
char* WriteFixed6(char* first, char* last, double value);
// The same, with what the text reads back as (ParseFiniteDecimal's value), or NaN when it
// reads as no finite number; reading it back costs nothing on the usual path.
char* WriteFixed6(char* first, char* last, double value, double& readBack);
// printf's "%g" (precision 6), a C++ stream's default form: 0, -1, 0.5, 1e-05.
std::string FormatGeneral6(double value);
// The same for an extended-precision value, rounded once from its own digits.
std::string FormatGeneral6(long double value);
// A cell of a comma-separated table: the general form, or empty for not a number (no value).
std::string FormatGeneral6OrEmpty(double value);
// Fixed notation with one decimal, as the energy display shows it: 85.3, 100.0.
std::string FormatOneDecimal(double value);
// The shortest text that reads back as the same value: 0.1, 1e-05, 0.30000000000000004.
std::string FormatShortest(double value);

// A decimal number with "." as the point, surrounded by nothing. Accepts what a user
// types as a number ("0.1", "1", "-2.5e-3", " 0.1 " is refused); refuses texts that are
// empty or not wholly a number. Not-finite values ("nan", "inf", "1e999") are returned
// as they are: callers decide whether they may be used.
std::optional<double> ParseDecimal(std::string_view text);

// A decimal number that is also finite.
std::optional<double> ParseFiniteDecimal(std::string_view text);

// A whole number typed in decimal and within the type's range, surrounded by nothing: no
// sign but '-', no octal "010" (read as 10), no "1e3".
template <class Whole>
std::optional<Whole> ParseWhole(std::string_view text) {
    Whole value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The conversion error of a parameter text: "'abc' is not a valid floating point value".
std::string NotAFloatMessage(std::string_view text);

}  // namespace ecosim
