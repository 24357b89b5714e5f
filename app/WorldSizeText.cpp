/*
 * Turns the text of the world size field into a size, no size at all, or a message that says what
 * is wrong, and writes a size back as such text.
 */
#include "app/WorldSizeText.h"

#include <charconv>

#include "ecosystem/Ecosystem.h"

namespace ecosim {
namespace {

bool ReadSide(std::string_view text, int& side) {
    if (text.empty() || text.size() > 9) return false;  // digits only, far inside an int
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    // from_chars stops at the first character that is no digit, so the end must be reached:
    // "10x20x30" leaves "20x30" as its second side and is refused. It does read a minus, hence the
    // sign test.
    return error == std::errc() && end == text.data() + text.size() && text[0] != '-' &&
           text[0] != '+';
}

}  // namespace

WorldSizeReading ReadWorldSize(std::string_view text) {
    if (text.empty()) return std::optional<WorldSize>{};
    const std::size_t x = text.find_first_of("xX");
    WorldSize size;
    if (x == std::string_view::npos || !ReadSide(text.substr(0, x), size.width) ||
        !ReadSide(text.substr(x + 1), size.height)) {
        return "'" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "") +
               "' is not a world size: give the width and the height in pixels, such as "
               "1000x700, or nothing for the size of the image";
    }
    if (auto problem = Ecosystem::WorldSizeProblem(size.width, size.height)) return *problem;
    return std::optional<WorldSize>{size};
}

std::string WorldSizeText(const WorldSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

}  // namespace ecosim
