/*
 * Checks the number formatters against tables of expected text, and the parsers against tables and
 * the standard library's reader. ExpectFormats holds the formatting checks so that they can run
 * twice, once in the plain locale and once while CommaLocale has a decimal comma in force. Parsed
 * values are compared by sign or by bits as well as by value, because -0.0 == 0.0 would hide a
 * lost sign.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <random>
#include <cstdio>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <string>

namespace ecosim {
namespace {

struct FormatCase {
    double value;
    const char* expected;
};

const FormatCase kFixedCases[] = {
    {-1.0, "-1.000000"},
    {0.5, "0.500000"},
    {0.0, "0.000000"},
    {0.9, "0.900000"},
    {0.1 / 6, "0.016667"},
    {1.0 / 3, "0.333333"},
    {2.0 / 3, "0.666667"},
    {-0.3, "-0.300000"},
    {1234567.125, "1234567.125000"},
    {1e20, "100000000000000000000.000000"},
    {-1e-9, "-0.000000"},  // as printf prints it: the sign stays
};

// Six significant digits, with trailing zeros dropped. The exponent form starts below 0.0001 and
// at a million, judged after rounding: 999999.4 gives 999999, while 999999.5 rounds up to 1000000
// and so prints as 1e+06.
const FormatCase kGeneralCases[] = {
    {0.0, "0"},
    {-1.0, "-1"},
    {0.5, "0.5"},
    {2.0, "2"},
    {-0.25, "-0.25"},
    {1e-05, "1e-05"},
    {0.0001, "0.0001"},
    {1.5e-10, "1.5e-10"},
    {123456.7, "123457"},
    {100000.0, "100000"},
    {999999.4, "999999"},
    {999999.5, "1e+06"},
    {1e6, "1e+06"},
    {1.0 / 3, "0.333333"},
    {-2.0 / 3, "-0.666667"},
    {0.30000000000000004, "0.3"},
};

void ExpectFormats() {
    for (const auto& c : kFixedCases) {
        EXPECT_EQ(FormatFixed6(c.value), c.expected) << "fixed of " << c.expected;
    }
    for (const auto& c : kGeneralCases) {
        EXPECT_EQ(FormatGeneral6(c.value), c.expected) << "general of " << c.expected;
        // Widening a double to long double is exact, so both overloads must give the same text.
        EXPECT_EQ(FormatGeneral6(static_cast<long double>(c.value)), c.expected)
            << "long double general of " << c.expected;
    }
    // 85.25 is exact in binary and so a true tie, which goes to the even digit: 85.2, not 85.3.
    EXPECT_EQ(FormatOneDecimal(85.25), "85.2");
    EXPECT_EQ(FormatOneDecimal(100.0), "100.0");
    EXPECT_EQ(FormatOneDecimal(-0.04), "-0.0");
    EXPECT_EQ(FormatShortest(0.5), "0.5");
    EXPECT_EQ(FormatShortest(-1.25e-7), "-1.25e-07");
}

TEST(NumberTextTest, FormatsAsPrintfDoes) { ExpectFormats(); }

// A long double is rounded from its own digits, not through a double first.
TEST(NumberTextTest, LongDoubleGeneralRoundsOnce) {
    EXPECT_EQ(FormatGeneral6(0.1L), "0.1");
    EXPECT_EQ(FormatGeneral6(1.0L / 3.0L), "0.333333");
    EXPECT_EQ(FormatGeneral6(-1e-300L), "-1e-300");
    // 1e4000 is far above the largest double, about 1.8e308, so a detour through double would
    // print inf. The case needs a long double with a wider range than double.
    EXPECT_EQ(FormatGeneral6(1e4000L), "1e+4000");
}

TEST(NumberTextTest, ShortestTextReadsBackAsTheSameValue) {
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    EXPECT_EQ(FormatShortest(1e-05), "1e-05");
    EXPECT_EQ(FormatShortest(0.30000000000000004), "0.30000000000000004");
    EXPECT_EQ(FormatShortest(-2.0), "-2");
    // Includes both zeros, the smallest subnormal and the largest finite double, where a digit too
    // few would read back as another value or out of range.
    for (const double v : {0.0, -0.0, 1.0 / 3, -1e-300, 4.9e-324, 1.7976931348623157e308, 123456789.0,
                           0.1 + 0.2, 100.0 - 0.30000000000000004}) {
        const auto back = ParseDecimal(FormatShortest(v));
        ASSERT_TRUE(back.has_value()) << FormatShortest(v);
        EXPECT_EQ(*back, v) << FormatShortest(v);
        EXPECT_EQ(std::signbit(*back), std::signbit(v)) << FormatShortest(v);
    }
}

// Switches the process to a locale whose decimal point is a comma, when one is installed,
// and back to "C" at the end.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8",
                                 "fr_FR.utf8", "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8"}) {
            // A name may be accepted and still use a point, so the separator is checked as well.
            // The first locale that passes wins.
            if (std::setlocale(LC_ALL, name) != nullptr &&
                std::string(std::localeconv()->decimal_point) == ",") {
                name_ = name;
                try {
                    // The C++ locale is set apart from the C one, and its constructor throws when
                    // the name is unknown to it. The C locale set above then stays in force.
                    std::locale::global(std::locale(name));
                } catch (const std::runtime_error&) {
                    // The C locale alone already shows the fault.
                }
                return;
            }
        }
        // A locale that was accepted but had no comma would still be active here. name_ stays
        // empty, which tells the test to skip.
        std::setlocale(LC_ALL, "C");
    }
    // Restores "C" for both libraries, not whatever was set before; otherwise later tests in this
    // process would run with a decimal comma.
    ~CommaLocale() {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

TEST(NumberTextTest, FormatsAndParsesTheSameInACommaLocale) {
    CommaLocale locale;
    if (locale.Name().empty()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    SCOPED_TRACE("locale " + locale.Name());
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    // Proves that printf really writes a comma now; without it the checks below could pass in an
    // unchanged locale.
    ASSERT_STREQ(printed, "0,5") << "the locale is not in force";
    ExpectFormats();
    EXPECT_EQ(ParseDecimal("0.5"), 0.5);
    EXPECT_EQ(ParseDecimal("-2.5e-3"), -2.5e-3);
    // The point is the only decimal mark, even where the locale says comma.
    EXPECT_EQ(ParseDecimal("0,5"), std::nullopt);
}

// decimal is what ParseDecimal must give and finite what ParseFiniteDecimal must give; nullopt
// means the text is refused. They differ only where the value is a NaN or infinite.
struct ParseCase {
    const char* text;
    std::optional<double> decimal;  // NaN stands for "a NaN"
    std::optional<double> finite;
};

TEST(NumberTextTest, ParsesDecimalTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The whole text must be a number: spaces are not trimmed, and one leading plus is allowed but
    // "+-1" is not. A number out of range is still a value, infinity or zero with its sign, even
    // when the exponent itself is too long for an integer.
    const ParseCase cases[] = {
        {"0.1", 0.1, 0.1},
        {"1", 1.0, 1.0},
        {"-0", -0.0, -0.0},
        {"1e-3", 0.001, 0.001},
        {"-2.5E2", -250.0, -250.0},
        {"+0.5", 0.5, 0.5},
        {".5", 0.5, 0.5},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {" 0.1", std::nullopt, std::nullopt},
        {"0.1 ", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"0.1.2", std::nullopt, std::nullopt},
        {"0,1", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"nan", nan, std::nullopt},
        {"inf", inf, std::nullopt},
        {"-inf", -inf, std::nullopt},
        {"1e999", inf, std::nullopt},
        {"-1e999", -inf, std::nullopt},
        {"1e-999", 0.0, 0.0},
        {"-1e-999", -0.0, -0.0},
        {"1.5e-320", 1.5e-320, 1.5e-320},
        {"1e99999999999999999999", inf, std::nullopt},
        {"1e-99999999999999999999", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        const auto decimal = ParseDecimal(c.text);
        const auto finite = ParseFiniteDecimal(c.text);
        // An assertion and not an expectation, since the lines below dereference both optionals on
        // the strength of it.
        ASSERT_EQ(decimal.has_value(), c.decimal.has_value());
        if (decimal && std::isnan(*c.decimal)) {
            EXPECT_TRUE(std::isnan(*decimal));
        } else if (decimal) {
            EXPECT_EQ(*decimal, *c.decimal);
            EXPECT_EQ(std::signbit(*decimal), std::signbit(*c.decimal));
        }
        ASSERT_EQ(finite.has_value(), c.finite.has_value());
        if (finite) {
            EXPECT_EQ(*finite, *c.finite);
        }
    }
}

// Short plain decimals, the texts of every ethogram table, take a quicker road than other
// numbers; it must read each one to the very value the general reader gives.
TEST(NumberTextTest, ShortDecimalsReadToTheGeneralReadersValue) {
    std::mt19937_64 random(20261222);
    for (int i = 0; i < 200000; ++i) {
        // Up to 17 digits goes past 2^53, about 9.0e15, so the digits taken as one integer no
        // longer always fit a double exactly, and a careless shortcut would miss by the last bit.
        const int digits = 1 + static_cast<int>(random() % 17);
        // With 5 digits and point 2 the text looks like 12.345; 0 or 5 leaves the point out, so
        // whole numbers occur too.
        const int point = static_cast<int>(random() % (digits + 1));  // digits before the point
        std::string text = random() % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double expected = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(error, std::errc()) << text;
        ASSERT_EQ(end, text.data() + text.size()) << text;
        const auto parsed = ParseDecimal(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        // Compares bits, so that "-0" read as plain zero would fail.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*parsed), std::bit_cast<std::uint64_t>(expected)) << text;
    }
}

// Whether a number too large or too small for a double overflows shows in its digits as
// well as in its exponent.
TEST(NumberTextTest, OutOfRangeTextsOverflowOrUnderflowByTheirMagnitude) {
    const std::string zeros(400, '0');
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        double value;
    };
    // The digits can outweigh the exponent: 1 with 400 zeros and e-5 is 1e395, still infinite, and
    // 0. with 400 zeros, a 1 and e5 is 1e-396, still zero. Short texts work the same way:
    // 0.001e999 is 1e996.
    const Case cases[] = {
        {"1" + zeros, inf},
        {"-1" + zeros, -inf},
        {"+1" + zeros + ".5", inf},
        {"1" + zeros + "e-5", inf},
        {"0." + zeros + "1", 0.0},
        {"-0." + zeros + "1", -0.0},
        {"0." + zeros + "1e5", 0.0},
        {"." + zeros + "1e+2", 0.0},
        {"0.001e999", inf},
        {"1000e-999", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + "... (" + std::to_string(c.text.size()) + " characters)");
        const auto value = ParseDecimal(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.value);
        EXPECT_EQ(std::signbit(*value), std::signbit(c.value));
        // The finite reader refuses only the overflowing texts here; those that shrink to zero are
        // accepted.
        EXPECT_EQ(ParseFiniteDecimal(c.text).has_value(), std::isfinite(c.value));
    }
}

TEST(NumberTextTest, NotAFloatMessageQuotesTheText) {
    EXPECT_EQ(NotAFloatMessage("abc"), "'abc' is not a valid floating point value");
    EXPECT_EQ(NotAFloatMessage(""), "'' is not a valid floating point value");
}

}  // namespace
}  // namespace ecosim
