/*
 * Names the magnifications, works out the scale for each, and maps a shown point back to its world
 * pixel.
 */
#include "app/Magnifier.h"

#include <algorithm>
#include <cmath>

namespace ecosim {

const char* MagnificationName(Magnification magnification) {
    switch (magnification) {
        case Magnification::x1: return "1x";
        case Magnification::x2: return "2x";
        case Magnification::x3: return "3x";
        case Magnification::Fit: break;
    }
    return "fit";
}

// Matches exactly, case included: "2X" gives nullopt.
std::optional<Magnification> ParseMagnification(std::string_view name) {
    for (const Magnification m : kMagnifications) {
        if (name == MagnificationName(m)) return m;
    }
    return std::nullopt;
}

double MagnifierScale(Magnification magnification, QSize picture, QSize panel) {
    switch (magnification) {
        case Magnification::x1: return 1.0;
        case Magnification::x2: return 2.0;
        case Magnification::x3: return 3.0;
        case Magnification::Fit: break;
    }
    // Without a size to fit there is no ratio, and a zero width or height would divide by zero.
    if (picture.isEmpty() || panel.isEmpty()) return 1.0;
    // The tighter side decides: a 400 by 200 picture in an 800 by 600 panel gets min(2, 3) = 2.
    const double scale = std::min(static_cast<double>(panel.width()) / picture.width(),
                                  static_cast<double>(panel.height()) / picture.height());
    return std::clamp(scale, kFitLimits.least, kFitLimits.most);
}

QPoint WorldPixelAt(QPointF shown, double scale) {
    // Floor, not truncation: at scale 2, -1 falls in pixel -1 rather than 0.
    return QPoint(static_cast<int>(std::floor(shown.x() / scale)),
                  static_cast<int>(std::floor(shown.y() / scale)));
}

}  // namespace ecosim
