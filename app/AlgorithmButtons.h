#pragma once

#include <algorithm>
#include <array>

#include "common/Types.h"

namespace ecosim {

// The window's twelve algorithm buttons, in columns of up to seven rows. The window offers
// these kinds only: a kind added to the kind table later joins the runner and the core,
// and the window's button panel stays as it is.
constexpr int kAlgorithmRows = 7;

struct AlgorithmButton {
    ControllerKind kind;
    const char* name;
};

constexpr std::array<AlgorithmButton, 7> kLeftAlgorithms{{
    {ControllerKind::EGreedy, "RadioButtonEGreedy"},
    {ControllerKind::OPMC, "RadioButtonMCOP"},
    {ControllerKind::OFFPMC, "RadioButtonMCOFFP"},
    {ControllerKind::Sarsa, "RadioButtonSarsa"},
    {ControllerKind::QL, "RadioButtonQ"},
    {ControllerKind::TabSarsa, "RadioButtonTS"},
    {ControllerKind::TabQL, "RadioButtonTQ"},
}};
constexpr std::array<AlgorithmButton, 5> kRightAlgorithms{{
    {ControllerKind::RCInc, "RadioButtonRCI"},
    {ControllerKind::RCIRS, "RadioButtonRCR"},
    {ControllerKind::OFFPMCRS, "RadioButtonMCRS"},
    {ControllerKind::ActorCritic, "RadioButtonAC"},
    {ControllerKind::ActorCriticRS, "RadioButtonACRS"},
}};

constexpr bool HasAlgorithmButton(ControllerKind kind) {
    const auto is = [kind](const AlgorithmButton& b) { return b.kind == kind; };
    return std::any_of(kLeftAlgorithms.begin(), kLeftAlgorithms.end(), is) ||
           std::any_of(kRightAlgorithms.begin(), kRightAlgorithms.end(), is);
}

}  // namespace ecosim
