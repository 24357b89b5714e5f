/*
 * Converts between Colour and QColor.
 */
#pragma once

#include <QColor>

#include "common/Colour.h"

namespace ecosim {

inline QColor ToQColor(Colour colour) {
    return QColor(colour.Red(), colour.Green(), colour.Blue());
}

inline Colour FromQColor(const QColor& colour) {
    // rgb() has alpha in its top byte, which the mask drops.
    return Colour{static_cast<std::uint32_t>(colour.rgb() & 0xFFFFFF)};
}

}  // namespace ecosim
