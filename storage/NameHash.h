#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ecosim {

// The hash of a table keyed by file names, looked up by string_view without making a
// string: with std::equal_to<> as its key equality.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

}  // namespace ecosim
