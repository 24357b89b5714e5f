#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ecosim {

struct WorldSize {
    int width = 0;
    int height = 0;
    bool operator==(const WorldSize&) const = default;
};

// The world size field's text: "WIDTHxHEIGHT" in pixels, such as "1000x700", or empty for
// the size of the image; or why it is not one (a size the towers cannot fit in included).
using WorldSizeReading = std::variant<std::optional<WorldSize>, std::string>;
WorldSizeReading ReadWorldSize(std::string_view text);

std::string WorldSizeText(const WorldSize& size);

}  // namespace ecosim
