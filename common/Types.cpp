/*
 * Turns a text into a controller kind: a text that is wholly a number must be an index of the kind
 * table, so "3" and "q-learning" both give QL, while "13" gives nothing.
 */
#include "common/Types.h"

#include <charconv>

namespace ecosim {

std::optional<ControllerKind> ParseControllerKind(std::string_view text) {
    int index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error == std::errc() && end == text.data() + text.size()) {
        if (index >= 0 && index < kControllerKindCount) return static_cast<ControllerKind>(index);
        return std::nullopt;
    }
    for (const auto& info : kControllerKinds) {
        if (info.name == text) return info.kind;
    }
    return std::nullopt;
}

}  // namespace ecosim
