// Reading the five parameter texts: numbers in, the first bad text named.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "ecosystem/ParameterTexts.h"

namespace ecosim {
namespace {

// The five values all differ, so a text that reached the wrong parameter would show. A negative
// lambda and a discount rate of 1 are accepted.
TEST(ParameterTexts, EachTextGoesToItsParameter) {
    const ParameterReading reading =
        ReadAgentParameters({/*epsilon=*/"0.2", /*alpha=*/"0.3", /*discountRate=*/"1",
                             /*lambda=*/"-0.5", /*beta=*/"2.5e-1"});
    const auto* p = std::get_if<AgentParameters>(&reading);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->epsilon, 0.2);
    EXPECT_EQ(p->alpha, 0.3);
    EXPECT_EQ(p->discountRate, 1.0);
    EXPECT_EQ(p->lambda, -0.5);
    EXPECT_EQ(p->beta, 0.25);
}

// Only the third text, the discount rate, is bad, so the message has to come from it. Text around
// the number, a decimal comma, and values such as 1e999 that do not fit a finite double are
// refused.
TEST(ParameterTexts, ATextThatIsNotAFiniteNumberIsRefusedWithItsMessage) {
    for (const std::string bad : {"abc", "nan", "inf", "-inf", "1e999", "0,1", "", " 0.1",
                                  "0.1 ", "0.1x", "--1"}) {
        const ParameterReading reading = ReadAgentParameters({"0.1", "0.1", bad, "0.9", "0.1"});
        const auto* message = std::get_if<std::string>(&reading);
        ASSERT_NE(message, nullptr) << bad;
        EXPECT_EQ(*message, "'" + bad + "' is not a valid floating point value");
    }
}

// Each case makes one more text valid, in reading order, so the next failure comes to light: with
// only beta readable, lambda is named.
TEST(ParameterTexts, TheFirstFailureInReadingOrderIsReported) {
    // Read in the order beta, lambda, discount rate, epsilon, alpha.
    const struct {
        ParameterTexts texts;
        const char* named;
        ParameterField field;
    } cases[] = {
        {{"e", "a", "d", "l", "b"}, "b", ParameterField::Beta},
        {{"e", "a", "d", "l", "0"}, "l", ParameterField::Lambda},
        {{"e", "a", "d", "0", "0"}, "d", ParameterField::DiscountRate},
        {{"e", "a", "0", "0", "0"}, "e", ParameterField::Epsilon},
        {{"0", "a", "0", "0", "0"}, "a", ParameterField::Alpha},
    };
    for (const auto& c : cases) {
        const ParameterReading reading = ReadAgentParameters(c.texts);
        ASSERT_TRUE(std::holds_alternative<std::string>(reading)) << c.named;
        EXPECT_EQ(std::get<std::string>(reading),
                  "'" + std::string(c.named) + "' is not a valid floating point value");
        // RefusedField must pick the same text as the message does, and TextOf must lead from that
        // field back to it.
        EXPECT_EQ(RefusedField(c.texts), c.field) << c.named;
        EXPECT_EQ(TextOf(c.texts, c.field), c.named);
    }
    // When all five texts can be read there is no field to name.
    EXPECT_EQ(RefusedField({"0", "0", "0", "0", "0"}), std::nullopt);
}

}  // namespace
}  // namespace ecosim
