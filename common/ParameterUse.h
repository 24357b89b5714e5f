#pragma once

#include <array>

#include "common/Types.h"

namespace ecosim {

// The five learning parameters, in the order of the window's fields and of the tables.
enum class LearningParameter { Epsilon, Alpha, DiscountRate, Lambda, Beta };
inline constexpr int kLearningParameterCount = 5;

// Which parameters each algorithm reads; every agent carries all twelve controllers with
// all five set, but only its own controller's reach the world. A sweep crosses an
// algorithm only over the parameters it reads (the others would repeat its runs), and the
// tables leave the others empty. The user guide's "Reads" of each algorithm say the same.
inline constexpr bool ReadsParameter(ControllerKind kind, LearningParameter parameter) {
    constexpr bool E = true, o = false;
    //                                   epsilon alpha discount lambda beta
    constexpr std::array<std::array<bool, kLearningParameterCount>, kControllerKindCount> kReads{{
        {E, o, o, o, o},  // e-greedy
        {E, o, o, o, o},  // mc-off-policy
        {E, o, o, o, o},  // mc-on-policy
        {E, E, E, o, o},  // q-learning
        {E, E, E, o, o},  // sarsa
        {E, E, E, E, o},  // tabular-sarsa
        {E, E, E, E, o},  // tabular-ql
        {o, E, o, o, E},  // rein-comp-inc
        {o, o, o, o, E},  // rein-comp-rs
        {E, o, o, o, o},  // mc-off-rs
        {o, o, E, o, E},  // actor-critic
        {o, o, E, o, E},  // actor-critic-rs
    }};
    return kReads[static_cast<int>(kind)][static_cast<int>(parameter)];
}

}  // namespace ecosim
