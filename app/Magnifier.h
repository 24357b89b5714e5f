#pragma once

#include <optional>
#include <string_view>

#include <QPoint>
#include <QPointF>
#include <QSize>

namespace ecosim {

// How large the world's picture is shown: one, two or three screen pixels per world
// pixel, or as large as lets the whole of it be seen. Only the picture changes: the world,
// its coordinates and its records are the same at every magnification.
enum class Magnification { x1, x2, x3, Fit };

inline constexpr Magnification kMagnifications[] = {Magnification::x1, Magnification::x2,
                                                    Magnification::x3, Magnification::Fit};

// "1x", "2x", "3x", "fit".
const char* MagnificationName(Magnification magnification);
std::optional<Magnification> ParseMagnification(std::string_view name);

// Screen pixels per world pixel for a picture of this size in a panel of this size. Fit
// shows the whole picture, smaller or larger, within kFitLimits.
double MagnifierScale(Magnification magnification, QSize picture, QSize panel);
struct FitLimits {
    double least = 0.25;
    double most = 8.0;
};
inline constexpr FitLimits kFitLimits{};

// The world pixel under a point of the picture as shown at this scale.
QPoint WorldPixelAt(QPointF shown, double scale);

}  // namespace ecosim
