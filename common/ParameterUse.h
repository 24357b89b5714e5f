#pragma once

#include <array>
#include <string>

#include "common/NumberText.h"
#include "common/Types.h"

namespace ecosim {

// The five learning parameters, in the order of the window's fields and of the tables.
enum class LearningParameter { Epsilon, Alpha, DiscountRate, Lambda, Beta };
inline constexpr int kLearningParameterCount = 5;

// Whether the algorithm reads the parameter, as its row of the kind table says.
inline constexpr bool ReadsParameter(ControllerKind kind, LearningParameter parameter) {
    const ParametersRead& reads = InfoOf(kind).reads;
    switch (parameter) {
        case LearningParameter::Epsilon: return reads.epsilon;
        case LearningParameter::Alpha: return reads.alpha;
        case LearningParameter::DiscountRate: return reads.discountRate;
        case LearningParameter::Lambda: return reads.lambda;
        case LearningParameter::Beta: return reads.beta;
    }
    return false;
}

// What the parameter is, as the command lines' help says it: "Exploration rate".
constexpr const char* ParameterMeaning(LearningParameter parameter) {
    switch (parameter) {
        case LearningParameter::Epsilon: return "Exploration rate";
        case LearningParameter::Alpha: return "Step size";
        case LearningParameter::DiscountRate: return "Discount rate";
        case LearningParameter::Lambda: return "Trace decay";
        case LearningParameter::Beta: break;
    }
    return "Preference step size";
}

// The parameter's member, of a const or a changeable set.
template <class Parameters>
constexpr auto& ValueOf(Parameters& parameters, LearningParameter parameter) {
    switch (parameter) {
        case LearningParameter::Epsilon: return parameters.epsilon;
        case LearningParameter::Alpha: return parameters.alpha;
        case LearningParameter::DiscountRate: return parameters.discountRate;
        case LearningParameter::Lambda: return parameters.lambda;
        case LearningParameter::Beta: break;
    }
    return parameters.beta;
}

// The parameter's default, a fresh AgentParameters' value, as a user types it: "0.1".
inline std::string DefaultParameterText(LearningParameter parameter) {
    const AgentParameters defaults;
    return FormatShortest(ValueOf(defaults, parameter));
}

// The five values in the order of LearningParameter, as tables and manifests list them.
inline constexpr std::array<double, kLearningParameterCount> ParameterValues(
    const AgentParameters& parameters) {
    return {parameters.epsilon, parameters.alpha, parameters.discountRate, parameters.lambda,
            parameters.beta};
}

}  // namespace ecosim
