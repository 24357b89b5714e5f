#pragma once

#include <optional>
#include <string>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include "common/Canvas.h"

namespace ecosim {

// The world's canvas over a QImage, with GDI's conventions: shapes take bounding corners
// with the right and bottom edges excluded, a 1-pixel pen without antialiasing, a brush
// and pen that stay as set between drawing passes (white solid brush and black pen at
// first), and text that fills its box with the brush unless the brush is clear.
//
// A painter is opened on the image by the first drawing call and kept until End(), so a
// whole scene is drawn with one painter. End() before the image is shown, read or resized.
class QtCanvas final : public Canvas {
public:
    explicit QtCanvas(QImage& image, QFont font = QFont());
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void End();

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
    int TextWidth(const std::string& text) const override;
    int TextHeight(const std::string& text) const override;

    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

private:
    QPainter& Painter();
    void FillWithBrush(const QRect& box);

    QImage& image_;
    QFont font_;
    std::optional<QPainter> painter_;
    Colour brush_ = clWhite;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Colour pen_ = clBlack;
    QPoint penPosition_;
};

}  // namespace ecosim
