#pragma once

#include <string>

#include "common/Colour.h"

namespace ecosim {

enum class BrushStyle { Solid, Clear };

// The drawing surface the world paints on. The core describes what to draw through
// these calls and never knows who paints: the window implements them with Qt, the tests
// with a recorder, the headless runner draws nothing.
//
// The canvas keeps its state between calls like a classic GDI canvas: a brush (colour and
// style) fills shapes, a pen (colour) outlines them and draws lines, and a current point
// is moved by MoveTo and LineTo. Rectangles and ellipses take their bounding corners
// (x1, y1) and (x2, y2), the right and bottom edges excluded.
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual Colour BrushColour() const = 0;
    virtual void SetBrushColour(Colour colour) = 0;
    virtual BrushStyle GetBrushStyle() const = 0;
    virtual void SetBrushStyle(BrushStyle style) = 0;
    virtual Colour PenColour() const = 0;
    virtual void SetPenColour(Colour colour) = 0;

    // Fills with the brush, no outline.
    virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
    // Filled with the brush (unless its style is clear) and outlined with the pen.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line with the pen from the current point to (x, y), which becomes the current point.
    virtual void LineTo(int x, int y) = 0;
    // Text with its top left corner at (x, y), in the canvas's font.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;
    // A label of the body of this radius at (x, y): centred on it, below its centre by
    // half the text's height, the halves truncated toward zero. A canvas that shows the
    // world larger may place it otherwise, clear of the body.
    virtual void LabelBelow(int x, int y, int radius, const std::string& text) {
        static_cast<void>(radius);
        const int w = TextWidth(text);
        const int h = TextHeight(text);
        TextOut(x + (-w) / 2, y + h / 2, text);
    }

    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

}  // namespace ecosim
