#pragma once

#include <string>
#include <vector>

#include "common/Canvas.h"

namespace ecosim {

// A canvas that draws nothing and keeps a log of the calls that change the picture,
// each with the brush and pen in force, for tests of what the world draws.
class RecordingCanvas final : public Canvas {
public:
    struct Call {
        std::string op;  // "FillRect", "Rectangle", "Ellipse", "MoveTo", "LineTo", "TextOut"
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        std::string text;
        Colour brush;
        BrushStyle brushStyle = BrushStyle::Solid;
        Colour pen;
    };

    RecordingCanvas(int width = 1000, int height = 700) : width_(width), height_(height) {}

    Colour BrushColour() const override { return brush_; }
    void SetBrushColour(Colour c) override { brush_ = c; }
    BrushStyle GetBrushStyle() const override { return brushStyle_; }
    void SetBrushStyle(BrushStyle s) override { brushStyle_ = s; }
    Colour PenColour() const override { return pen_; }
    void SetPenColour(Colour c) override { pen_ = c; }

    void FillRect(int x1, int y1, int x2, int y2) override { Log("FillRect", x1, y1, x2, y2); }
    void Rectangle(int x1, int y1, int x2, int y2) override { Log("Rectangle", x1, y1, x2, y2); }
    void Ellipse(int x1, int y1, int x2, int y2) override { Log("Ellipse", x1, y1, x2, y2); }
    void MoveTo(int x, int y) override { Log("MoveTo", x, y, x, y); }
    void LineTo(int x, int y) override { Log("LineTo", x, y, x, y); }
    void TextOut(int x, int y, const std::string& text) override {
        Log("TextOut", x, y, x, y);
        calls.back().text = text;
    }
    // A fixed-pitch stand-in font: 6 pixels a character, 13 pixels high.
    int TextWidth(const std::string& text) const override {
        return 6 * static_cast<int>(text.size());
    }
    int TextHeight(const std::string&) const override { return 13; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    std::vector<Call> calls;

private:
    void Log(const char* op, int x1, int y1, int x2, int y2) {
        calls.push_back({op, x1, y1, x2, y2, {}, brush_, brushStyle_, pen_});
    }

    int width_;
    int height_;
    Colour brush_ = clWhite;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Colour pen_ = clBlack;
};

}  // namespace ecosim
