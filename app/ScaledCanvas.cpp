/*
 * Draws world-coordinate calls through a QPainter whose transform carries the scale and the
 * origin, so most methods pass world coordinates on unchanged. Pen and brush are plain members
 * read at each call, so setting a colour affects only later drawing. Labels are the exception:
 * they map their anchor to the screen and draw without the transform. The painter stays open on
 * the target as long as the canvas lives, so the target must outlive it.
 */
#include "app/ScaledCanvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include "app/QtColour.h"

namespace ecosim {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// How opaque a label's backing is: enough to read it over a line, not to hide a body.
constexpr int kLabelBackingAlpha = 190;

}  // namespace

ScaledCanvas::ScaledCanvas(QImage& target, QSize pictureSize, double scale, QPointF origin,
                           QFont font)
    : painter_(&target),
      pictureSize_(pictureSize),
      scale_(scale),
      font_(std::move(font)),
      metricsDevice_(1, 1, QImage::Format_RGB32) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // The translation comes before the scale so that the origin counts in screen pixels: a world
    // point p lands at p * scale - origin. At scale 2 and origin 100, world x 60 lands at 120 -
    // 100 = 20. The other way round, the origin would be scaled too.
    painter_.translate(-origin);
    painter_.scale(scale_, scale_);
    painter_.setFont(font_);
}

// Corners given in the wrong order make a negative width or height, which isEmpty() reports as
// empty, so the callers draw nothing for them.
QRectF ScaledCanvas::Box(int x1, int y1, int x2, int y2) {
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

QPen ScaledCanvas::Pen() const {
    // One screen pixel, whatever the scale.
    return QPen(ToQColor(pen_), 1.0 / scale_);
}

QRectF ScaledCanvas::Inside(const QRectF& box) const {
    // Half the pen's width in world units: at scale 4 the pen is 0.25 wide and the inset 0.125, so
    // the outline's outer edge meets the edge of the box.
    const double half = 0.5 / scale_;
    return box.adjusted(half, half, -half, -half);
}

void ScaledCanvas::FillRect(int x1, int y1, int x2, int y2) {
    const QRectF box = Box(x1, y1, x2, y2);
    if (brushStyle_ == BrushStyle::Clear || box.isEmpty()) return;
    painter_.fillRect(box, ToQColor(brush_));
}

void ScaledCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRectF box = Box(x1, y1, x2, y2);
    if (box.isEmpty()) return;
    // Leaves the inside untouched when the brush is clear; the outline is drawn either way, and
    // last, so that the fill can't cover it.
    FillRect(x1, y1, x2, y2);
    painter_.setPen(Pen());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(Inside(box));
}

void ScaledCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRectF box = Box(x1, y1, x2, y2);
    if (box.isEmpty()) return;
    painter_.setPen(Pen());
    if (brushStyle_ == BrushStyle::Clear) {
        painter_.setBrush(Qt::NoBrush);
    } else {
        painter_.setBrush(ToQColor(brush_));
    }
    painter_.drawEllipse(Inside(box));
}

// Pixel 3 spans 3 to 4, so its middle is 3.5.
void ScaledCanvas::MoveTo(int x, int y) { penPosition_ = QPointF(x + 0.5, y + 0.5); }

void ScaledCanvas::LineTo(int x, int y) {
    const QPointF to(x + 0.5, y + 0.5);
    painter_.setPen(Pen());
    painter_.drawLine(penPosition_, to);
    // The next line goes on from here, so a run of calls draws a connected path.
    penPosition_ = to;
}

void ScaledCanvas::TextOut(int x, int y, const std::string& text) {
    // Measured in world pixels on the 1x1 image, not on the target, so the box keeps its world
    // size at every scale.
    const QRectF box(x, y, TextWidth(text), TextHeight(text));
    if (brushStyle_ != BrushStyle::Clear) painter_.fillRect(box, ToQColor(brush_));
    painter_.setPen(Qt::black);
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, ToQString(text));
}

int ScaledCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(font_, &metricsDevice_).horizontalAdvance(ToQString(text));
}

int ScaledCanvas::TextHeight(const std::string&) const {
    return QFontMetrics(font_, &metricsDevice_).height();
}

void ScaledCanvas::LabelBelow(int x, int y, int radius, const std::string& text) {
    const QString label = ToQString(text);
    const QTransform toScreen = painter_.worldTransform();
    // Both points must be mapped before the transform is reset below. At scale 2 and origin 0, a
    // body at y 10 with radius 5 ends at screen y 30, and its label starts at 31.
    const QPointF centre = toScreen.map(QPointF(x, y));
    const double bodyBottom = toScreen.map(QPointF(x, y + radius)).y();
    painter_.save();
    painter_.resetTransform();  // screen pixels; the device's own ratio stays
    const QFontMetricsF metrics(font_, painter_.device());
    const double w = metrics.horizontalAdvance(label);
    const QRectF box(centre.x() - w / 2 - 1.0, bodyBottom + kLabelGap, w + 2.0, metrics.height());
    if (brushStyle_ != BrushStyle::Clear) {
        QColor backing = ToQColor(brush_);
        backing.setAlpha(kLabelBackingAlpha);
        painter_.fillRect(box, backing);
    }
    painter_.setPen(Qt::black);
    painter_.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, label);
    // Brings back the scale and origin that the next drawing call relies on.
    painter_.restore();
}

}  // namespace ecosim
