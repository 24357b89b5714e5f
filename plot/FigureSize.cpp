/*
 * Turns a size typed as text into points for the page and pixels for a PNG, and picks a font size
 * to match. ParseFigureSize splits the text at the x, has ParseSide read each half against the
 * unit table, lets a lone unit serve both, then converts and checks the bounds. The other two
 * public functions work on its result.
 */
#include "plot/FigureSize.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/NumberText.h"

namespace ecosim {
namespace {

struct Unit {
    std::string_view name;
    double points;  // per unit
};
// The pixel entry has to stay last: ParseFigureSize takes kUnits.back() for it and compares units
// by address.
constexpr std::array<Unit, 5> kUnits{{{"in", 72.0},
                                      {"mm", 72.0 / 25.4},
                                      {"cm", 72.0 / 2.54},
                                      {"pt", 1.0},
                                      {"px", 72.0 / kPixelsPerInch}}};

// 1 x 0.75 inches at least: a smaller figure could not hold its tick labels. As large as
// the largest PNG at 96 pixels per inch.
constexpr double kSmallestWidth = 72, kSmallestHeight = 54, kLargest = 15000;

struct Side {
    double value;
    const Unit* unit;  // nothing when none was written
};

// A number, then letters naming a unit or none.
std::optional<Side> ParseSide(std::string_view text) {
    // An exponent is not read as part of the number: 1e3 splits at the e into 1 and the unknown
    // unit e3, and is refused.
    const auto letters = text.find_first_of("abcdefghijklmnopqrstuvwyz");
    const std::string_view number = text.substr(0, letters);
    const auto value = ParseFiniteDecimal(number);
    if (!value || number.empty() || number.front() == '-' || number.front() == '+') return std::nullopt;
    if (letters == std::string_view::npos) return Side{*value, nullptr};
    const std::string_view name = text.substr(letters);
    for (const Unit& unit : kUnits) {
        if (unit.name == name) return Side{*value, &unit};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FigureSize> ParseFigureSize(std::string_view text, double pngDpi,
                                          std::string& problem) {
    // Set ahead for the early returns below; cleared only on success.
    problem = "--size: expected WIDTHxHEIGHT, each a number with a unit: in, mm, cm, pt or px "
              "(none: px), as 3.5inx2.5in, 89x60mm or 1400x800";
    // The x between the sides is the one that follows a digit, a point or a unit's letter
    // but not "p" (of "px").
    std::size_t cut = std::string_view::npos;
    // Starting at 1 and stopping before the last character leaves neither side empty. In
    // 1400pxx800px the first x follows a p and is passed over, and the second is the cut.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == 'x' && text[i - 1] != 'p') {
            cut = i;
            break;
        }
    }
    if (cut == std::string_view::npos) return std::nullopt;
    auto width = ParseSide(text.substr(0, cut));
    auto height = ParseSide(text.substr(cut + 1));
    if (!width || !height) return std::nullopt;
    if (!width->unit) width->unit = height->unit;
    if (!height->unit) height->unit = width->unit;
    const Unit& pixels = kUnits.back();
    if (!width->unit) width->unit = height->unit = &pixels;

    FigureSize size;
    size.widthPoints = width->value * width->unit->points;
    size.heightPoints = height->value * height->unit->points;
    size.givenInPixels = width->unit == &pixels && height->unit == &pixels;
    const double pixelsPerPoint = pngDpi / kPointsPerInch;
    // A side in pixels keeps its number, another is converted at pngDpi. 89x60mm at 300 is 252.28
    // by 170.08 points and 1051 by 709 pixels; 1400x800 is 1050 by 600 points.
    size.widthPixels = static_cast<int>(std::lround(
        width->unit == &pixels ? width->value : size.widthPoints * pixelsPerPoint));
    size.heightPixels = static_cast<int>(std::lround(
        height->unit == &pixels ? height->value : size.heightPoints * pixelsPerPoint));
    if (!(size.widthPoints >= kSmallestWidth && size.heightPoints >= kSmallestHeight &&
          size.widthPoints <= kLargest && size.heightPoints <= kLargest)) {
        problem = "--size: from 1x0.75in (96x72 pixels) to 208x208in (20000x20000 pixels)";
        return std::nullopt;
    }
    // A size within the bounds in points can still have too many pixels: 100in is 7200 points, but
    // 30000 pixels at 300 per inch.
    if (size.widthPixels > kLargestPixels || size.heightPixels > kLargestPixels) {
        problem = "--size: a PNG of " + std::to_string(size.widthPixels) + "x" +
                  std::to_string(size.heightPixels) + " pixels is larger than " +
                  std::to_string(kLargestPixels) + " on a side; give a lower --dpi";
        return std::nullopt;
    }
    problem.clear();
    return size;
}

// The pixel counts stay as they were; only the points are rounded.
FigureSize InWholePoints(FigureSize size) {
    size.widthPoints = std::round(size.widthPoints);
    size.heightPoints = std::round(size.heightPoints);
    return size;
}

// A flat picture counts as only 1.6 times its height wide. 3.5x2.5in gives 5 + 2.8 = 7.8, which
// rounds to the nearest half point as 8. 1400x800 pixels counts as 13.3 inches, and the resulting
// 15.7 is held to 14.
double DefaultFontSize(const FigureSize& size) {
    const double inches = std::min(size.widthPoints, 1.6 * size.heightPoints) / kPointsPerInch;
    return std::round(2 * std::clamp(5 + 0.8 * inches, 7.0, 14.0)) / 2;
}

}  // namespace ecosim
