#pragma once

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

}  // namespace ecosim
