/*
 * Turns typed texts into the numbers agents are made with, giving up at the first text that does
 * not parse.
 */
#include "ecosystem/ParameterTexts.h"

#include <array>
#include <utility>

#include "common/NumberText.h"

namespace ecosim {

ParameterReading ReadAgentParameters(const ParameterTexts& texts) {
    AgentParameters parameters;
    const std::array<std::pair<const std::string*, double*>, 5> fields{{
        {&texts.beta, &parameters.beta},
        {&texts.lambda, &parameters.lambda},
        {&texts.discountRate, &parameters.discountRate},
        {&texts.epsilon, &parameters.epsilon},
        {&texts.alpha, &parameters.alpha},
    }};
    // Values go into a local object, so a failure returns the message alone and never
    // half-converted parameters.
    for (const auto& [text, value] : fields) {
        const auto parsed = ParseFiniteDecimal(*text);
        if (!parsed) return NotAFloatMessage(*text);
        *value = *parsed;
    }
    return parameters;
}

}  // namespace ecosim
