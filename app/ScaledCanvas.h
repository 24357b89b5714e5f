#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>

#include "common/Canvas.h"

namespace ecosim {

// The world's canvas for its picture shown larger, smaller or on a screen of more pixels
// than its own: the same drawing calls as the world's own picture takes, in world
// coordinates, drawn at `scale` screen pixels per world pixel and at the target's device
// pixel ratio, with smooth edges. Shapes cover the boxes their corners give (right and
// bottom excluded), outlines lie inside them, lines run through the middle of the pixels
// they join, each a screen pixel wide; text is the world picture's, scaled. A label is in
// the screen's own size and placed just below its body, on a see-through backing, so
// that it covers neither its body nor what lies under it.
//
// The target holds a part of the shown picture: the one whose top left corner is at
// `origin`, in screen pixels of the whole shown picture.
class ScaledCanvas final : public Canvas {
public:
    ScaledCanvas(QImage& target, QSize pictureSize, double scale, QPointF origin, QFont font);
    ScaledCanvas(const ScaledCanvas&) = delete;
    ScaledCanvas& operator=(const ScaledCanvas&) = delete;

    Colour BrushColour() const override { return brush_; }
    void SetBrushColour(Colour colour) override { brush_ = colour; }
    BrushStyle GetBrushStyle() const override { return brushStyle_; }
    void SetBrushStyle(BrushStyle style) override { brushStyle_ = style; }
    Colour PenColour() const override { return pen_; }
    void SetPenColour(Colour colour) override { pen_ = colour; }

    void FillRect(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, const std::string& text) override;
    // In world pixels, as on the world's own picture.
    int TextWidth(const std::string& text) const override;
    int TextHeight(const std::string& text) const override;
    void LabelBelow(int x, int y, int radius, const std::string& text) override;

    // The world picture's size.
    int Width() const override { return pictureSize_.width(); }
    int Height() const override { return pictureSize_.height(); }

    // The gap between a body and its label, in screen pixels.
    static constexpr double kLabelGap = 1.0;

private:
    QPen Pen() const;
    // The box of the corners, and the same box inset by half an outline.
    static QRectF Box(int x1, int y1, int x2, int y2);
    QRectF Inside(const QRectF& box) const;

    QPainter painter_;
    QSize pictureSize_;
    double scale_;
    QFont font_;
    QImage metricsDevice_;  // measures text as the world's own picture does
    Colour brush_ = clWhite;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Colour pen_ = clBlack;
    QPointF penPosition_;
};

}  // namespace ecosim
