// The exact fixed-notation formatter against the standard library's, over values a record
// may hold: random magnitudes, values on and next to the rounding halves, and the ends of
// the exact range.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>
#include <cmath>
#include <random>
#include <string>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// The buffer holds the longest finite result: a sign, 309 digits, the point and 6 decimals make
// 317 characters. to_chars writes no terminating zero, so the string is built from the end
// pointer.
std::string Standard(double value) {
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

TEST(FixedFormat, AgreesWithTheStandardConversion) {
    // The seed is fixed, so a failing value comes back on every run.
    std::mt19937_64 generator(20261222);
    // Drawing the exponent evenly gives small magnitudes as much weight as large ones; many fall
    // below 0.0000005 and must print as zero with their sign kept.
    std::uniform_real_distribution<double> exponent(-30.0, 10.0);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, exponent(generator));
        const double value = (generator() & 1) ? -magnitude : magnitude;
        ASSERT_EQ(FormatFixed6(value), Standard(value)) << "value " << value;
    }
}

TEST(FixedFormat, RoundsHalvesAsTheStandardConversion) {
    // Most decimal halves have no exact double: 0.0000005 is stored slightly to one side, and that
    // side decides between 0.000000 and 0.000001.
    const double cases[] = {0.0,         -0.0,         0.5,        -1.0,       0.0000005,
                            0.0000015,   0.0000025,    1.2345675,  2.5e-7,     4.9999995e-7,
                            0.1,         0.30000000000000004,      1.0 / 7.0,  -1.0 / 6.0,
                            8999999999.9999995,        8.999e9,    1e-300,     -1e-300,
                            123456.0000005,            0.9999995,  0.99999949999999};
    for (const double value : cases) {
        EXPECT_EQ(FormatFixed6(value), Standard(value)) << "value " << value;
        // Visits the double just below value, then value itself, then the one just above.
        for (double near = std::nextafter(value, -1e10), k = 0; k < 3; ++k, near = std::nextafter(near, 1e10)) {
            EXPECT_EQ(FormatFixed6(near), Standard(near)) << "value " << near;
        }
    }
    EXPECT_EQ(FormatFixed6(1e12), Standard(1e12));
    EXPECT_EQ(FormatFixed6(HUGE_VAL), Standard(HUGE_VAL));
    EXPECT_EQ(FormatFixed6(std::nan("")), Standard(std::nan("")));
}

// What the writer says its text reads back as is what the text reads as, bit for bit (NaN
// for a text that reads as no finite number), for the same values and the far ones.
TEST(FixedFormat, TheReadBackIsWhatTheTextReadsAs) {
    std::mt19937_64 generator(20270102);
    std::uniform_real_distribution<double> exponent(-30.0, 308.0);
    std::vector<double> values = {0.0, -0.0, 0.0000005, -0.0000005, 4e-7, -4e-7, 8999999999.9999995,
                                  9e9, -9e9, 1e15 + 0.125, 1.7976931348623157e308,
                                  -1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (int i = 0; i < 100000; ++i) {
        const double magnitude = std::pow(10.0, exponent(generator));
        values.push_back((generator() & 1) ? -magnitude : magnitude);
    }
    for (const double value : values) {
        char text[kFixed6Room];
        double readBack = 0;
        const char* end = WriteFixed6(text, text + sizeof text, value, readBack);
        const std::optional<double> read = ParseFiniteDecimal(std::string_view(text, end - text));
        if (!read) {
            EXPECT_TRUE(std::isnan(readBack)) << "value " << value;
        } else {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(readBack), std::bit_cast<std::uint64_t>(*read))
                << "value " << value;
        }
    }
}

}  // namespace
}  // namespace ecosim
