/*
 * Reads sizes in bytes as people write them and writes them back in short form, both by the one
 * table kUnits.
 */
#include "common/ByteSize.h"

#include <array>
#include <cctype>
#include <cmath>

#include "common/NumberText.h"

namespace ecosim {
namespace {

struct Unit {
    char letter;  // as typed, either case but for M
    const char* name;
    double bytes;
};

// The ascending order matters: ByteSizeText takes the last unit that is not larger than the size.
// The letter '\0' marks plain bytes, which ParseByteSize passes over in its search.
constexpr std::array<Unit, 5> kUnits{{{'\0', "B", 1.0},
                                      {'k', "kB", 1e3},
                                      {'M', "MB", 1e6},
                                      {'G', "GB", 1e9},
                                      {'T', "TB", 1e12}}};
constexpr double kLargest = 1e15;

}  // namespace

// Peels the text from its end: of "1.5 GB" the B goes, then G sets the scale to 1e9, then the
// space goes, and 1.5 gives 1500000000.
std::optional<long long> ParseByteSize(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && (text.back() == 'B' || text.back() == 'b')) text.remove_suffix(1);
    double scale = 1.0;
    if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
        const char letter = text.back();
        const Unit* unit = nullptr;
        for (const Unit& u : kUnits) {
            if (u.letter != '\0' && std::toupper(static_cast<unsigned char>(u.letter)) ==
                                        std::toupper(static_cast<unsigned char>(letter))) {
                unit = &u;
            }
        }
        if (unit == nullptr) return std::nullopt;
        scale = unit->bytes;
        text.remove_suffix(1);
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::optional<double> number = ParseFiniteDecimal(text);
    // The upper bound also keeps llround inside a long long.
    if (!number || *number < 0 || *number * scale > kLargest) return std::nullopt;
    return std::llround(*number * scale);
}

std::string ByteSizeText(long long bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    const Unit* unit = &kUnits[1];
    for (const Unit& u : kUnits) {
        if (static_cast<double>(bytes) >= u.bytes) unit = &u;
    }
    // Rounded to tenths first, so that the form is chosen by the rounded value: 12345678 gives 123
    // tenths and "12.3 MB", 1000000 gives 10 and "1 MB".
    const double tenths = std::round(static_cast<double>(bytes) / unit->bytes * 10.0);
    // One decimal below 100 (12.3 MB), none above (512 MB) or where it is 0 (1 GB).
    if (tenths >= 1000.0 || std::fmod(tenths, 10.0) == 0.0) {
        return std::to_string(std::llround(tenths / 10.0)) + " " + unit->name;
    }
    return FormatOneDecimal(tenths / 10.0) + " " + unit->name;
}

}  // namespace ecosim
