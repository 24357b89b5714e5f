#pragma once

#include "common/Canvas.h"
#include "common/Vector2D.h"

namespace ecosim {

// The outline circle of a sensing range, in lime, with a clear brush; the canvas's brush
// style, brush colour and pen colour are as before afterwards.
inline void DrawRangeCircle(Canvas& canvas, Vector2D centre, int range) {
    const BrushStyle savedStyle = canvas.GetBrushStyle();
    const Colour savedBrush = canvas.BrushColour();
    const Colour savedPen = canvas.PenColour();
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetPenColour(clLime);
    canvas.Ellipse(centre.x - range, centre.y - range, centre.x + range, centre.y + range);
    canvas.SetBrushStyle(savedStyle);
    canvas.SetBrushColour(savedBrush);
    canvas.SetPenColour(savedPen);
}

}  // namespace ecosim
