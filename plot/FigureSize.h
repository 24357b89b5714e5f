#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// The size of a picture on paper, in points (1/72 inch), and of a PNG in pixels. A size
// given in pixels is on paper at 96 pixels per inch (as CSS has it) and the PNG has those
// very pixels; one given in inches, millimetres, centimetres or points makes a PNG of that
// size at the chosen resolution.
struct FigureSize {
    double widthPoints = 0;
    double heightPoints = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    bool givenInPixels = true;
};

inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kPixelsPerInch = 96.0;  // a pixel of a size given in pixels
inline constexpr int kLargestPixels = 20000;    // a side of a PNG: 1.6 GB of memory at most

// "WIDTHxHEIGHT": two numbers, each with a unit (in, mm, cm, pt, px) or none (px); a unit
// after one of them alone is both's ("89x60mm"). pngDpi sets the PNG's pixels of a size
// not given in pixels. The reason in problem when the text is none of these or the size
// is out of bounds.
std::optional<FigureSize> ParseFigureSize(std::string_view text, double pngDpi,
                                          std::string& problem);

// A PDF page and an SVG picture have whole points: the nearest.
FigureSize InWholePoints(FigureSize size);

// A font size that reads well at the size, in points: 8 at 3.5 inches wide (a column of a
// paper), 10 at 7 inches (the page), 14 at most for a picture for a screen; never below 7.
double DefaultFontSize(const FigureSize& size);

}  // namespace ecosim
