/*
 * Builds the advice for a text that a parameter's field has refused. ParameterAdvice tries one
 * cause after another, from blank text through stray spaces and a decimal comma to a number that
 * is not finite, and returns at the first that fits. It relies on the caller for the refusal and
 * does not test for a valid text.
 */
#include "app/ParameterAdvice.h"

#include <algorithm>
#include <cctype>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// The opening texts, as examples of what a field takes.
std::string Example(ParameterField field) { return DefaultParameterText(field); }

std::string Trimmed(const std::string& text) {
    // Taken as unsigned char because isspace is undefined for negative values.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // In a blank text first stops at the end and last at the beginning, so the test fails and the
    // result is empty.
    return first < last ? std::string(first, last) : std::string();
}

// A long text is quoted by its beginning.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return "'" + text + "'";
    return "'" + text.substr(0, kLongest) + "...'";
}

}  // namespace

const char* FieldCaption(ParameterField field) {
    switch (field) {
        case ParameterField::Epsilon: return "Epsilon";
        case ParameterField::Alpha: return "Alpha";
        case ParameterField::DiscountRate: return "Discount Rate";
        case ParameterField::Lambda: return "Lambda";
        case ParameterField::Beta: break;
    }
    return "Beta";
}

std::string ParameterAdvice(ParameterField field, const std::string& text) {
    const std::string name = FieldCaption(field);
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) {
        return name + " is empty; write a number with a decimal point, e.g. " + Example(field);
    }
    // Quotes the text untrimmed, so that the spaces complained of below can be seen.
    const std::string quoted = name + ": " + Quoted(text) + " is not a number; ";
    // Spaces are blamed only when removing them is enough: " 0.3 " is answered with 0.3.
    if (trimmed != text && ParseFiniteDecimal(trimmed)) {
        return quoted + "write it without spaces, e.g. " + trimmed;
    }
    std::string pointed = trimmed;
    // Starts from the trimmed text, so " 0,3 " is answered with 0.3, free of both slips.
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed != trimmed && ParseFiniteDecimal(pointed)) {
        return quoted + "write it with a decimal point, e.g. " + pointed;
    }
    if (ParseDecimal(trimmed)) {
        return quoted + "write a finite number with a decimal point, e.g. " + Example(field);
    }
    return quoted + "write a number with a decimal point, e.g. " + Example(field);
}

}  // namespace ecosim
