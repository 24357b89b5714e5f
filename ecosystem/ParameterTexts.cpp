/*
 * Turns the five parameter texts into numbers, or tells which text cannot be converted; both
 * readings walk kReadingOrder, so the message and the refused field always concern the same text.
 */
#include "ecosystem/ParameterTexts.h"

#include <array>
#include <utility>

#include "common/NumberText.h"

namespace ecosim {
namespace {

constexpr std::array<ParameterField, 5> kReadingOrder{
    ParameterField::Beta, ParameterField::Lambda, ParameterField::DiscountRate,
    ParameterField::Epsilon, ParameterField::Alpha};

}  // namespace

const std::string& TextOf(const ParameterTexts& texts, ParameterField field) {
    return ValueOf(texts, field);
}

ParameterReading ReadAgentParameters(const ParameterTexts& texts) {
    AgentParameters parameters;
    for (const ParameterField field : kReadingOrder) {
        const std::string& text = TextOf(texts, field);
        const auto parsed = ParseFiniteDecimal(text);
        // The message leaves as the variant's string and the values read so far are dropped, so a
        // caller never gets a half-filled set.
        if (!parsed) return NotAFloatMessage(text);
        ValueOf(parameters, field) = *parsed;
    }
    return parameters;
}

std::optional<ParameterField> RefusedField(const ParameterTexts& texts) {
    for (const ParameterField field : kReadingOrder) {
        if (!ParseFiniteDecimal(TextOf(texts, field))) return field;
    }
    return std::nullopt;
}

}  // namespace ecosim
