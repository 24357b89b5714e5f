#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/ParameterUse.h"

namespace ecosim {

// The five parameter texts as the user typed them.
struct ParameterTexts {
    std::string epsilon;
    std::string alpha;
    std::string discountRate;
    std::string lambda;
    std::string beta;
};

// The window's five fields, one for each learning parameter.
using ParameterField = LearningParameter;

// Either the parameters, or the conversion message of the first text that is not a
// finite decimal number ("'abc' is not a valid floating point value").
using ParameterReading = std::variant<AgentParameters, std::string>;

// Converts the texts in the order beta, lambda, discount rate, epsilon, alpha, so the
// message names the first of them, in that order, that fails.
ParameterReading ReadAgentParameters(const ParameterTexts& texts);

// The field whose text that reading refuses, if it refuses one.
std::optional<ParameterField> RefusedField(const ParameterTexts& texts);

const std::string& TextOf(const ParameterTexts& texts, ParameterField field);

}  // namespace ecosim
