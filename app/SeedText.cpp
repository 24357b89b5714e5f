/*
 * Reads the text of a seed into a 32-bit number, an empty optional for empty text, or an error
 * sentence.
 */
#include "app/SeedText.h"

#include <charconv>
#include <limits>

namespace ecosim {

SeedReading ReadSeed(std::string_view text) {
    if (text.empty()) return std::optional<std::uint32_t>{};
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Reading into 64 bits lets 4294967296 parse and fail on range; stop != end refuses "12x".
    if (error != std::errc() || stop != end || value > std::numeric_limits<std::uint32_t>::max()) {
        return "'" + std::string(text) +
               "' is not a seed: give a whole number from 0 to 4294967295, or nothing for the "
               "calendar time";
    }
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(value)};
}

}  // namespace ecosim
