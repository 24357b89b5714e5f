// A refused parameter text is answered with its field and what to type instead.
#include <gtest/gtest.h>

#include "app/ParameterAdvice.h"

namespace ecosim {
namespace {

// Gives ParameterAdvice a field and a refused text and compares the whole sentence it answers
// with, since the user is meant to type what it suggests.
TEST(ParameterAdvice, NamesTheFieldAndWhatItTakes) {
    const std::string longText(60, '7');
    // One comma is taken for a decimal point and the user's own number is given back, so "-1,5e-2"
    // becomes -1.5e-2. Two commas leave no single reading, so "0,1,2" gets the field's example
    // instead: 0.9 for Lambda, 0.1 for the others here.
    const struct {
        ParameterField field;
        std::string text;
        std::string advice;
    } cases[] = {
        {ParameterField::Epsilon, "0,3", "Epsilon: '0,3' is not a number; write it with a decimal point, e.g. 0.3"},
        {ParameterField::Beta, "-1,5e-2", "Beta: '-1,5e-2' is not a number; write it with a decimal point, e.g. -1.5e-2"},
        {ParameterField::DiscountRate, "", "Discount Rate is empty; write a number with a decimal point, e.g. 0.1"},
        {ParameterField::Alpha, "  ", "Alpha is empty; write a number with a decimal point, e.g. 0.1"},
        {ParameterField::Lambda, " 0.5 ", "Lambda: ' 0.5 ' is not a number; write it without spaces, e.g. 0.5"},
        {ParameterField::Lambda, "abc", "Lambda: 'abc' is not a number; write a number with a decimal point, e.g. 0.9"},
        {ParameterField::Epsilon, "0,1,2", "Epsilon: '0,1,2' is not a number; write a number with a decimal point, e.g. 0.1"},
        {ParameterField::Alpha, "inf", "Alpha: 'inf' is not a number; write a finite number with a decimal point, e.g. 0.1"},
        {ParameterField::Beta, "1e999", "Beta: '1e999' is not a number; write a finite number with a decimal point, e.g. 0.1"},
        {ParameterField::Beta, longText + "x",
         "Beta: '" + std::string(40, '7') + "...' is not a number; write a number with a decimal point, e.g. 0.1"},
    };
    // A long text is quoted up to 40 characters and then "...", so the 60 sevens and their x do
    // not fill the message.
    for (const auto& c : cases) EXPECT_EQ(ParameterAdvice(c.field, c.text), c.advice) << c.text;
}

}  // namespace
}  // namespace ecosim
