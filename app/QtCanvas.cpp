/*
 * Draws shapes, lines and text on a QImage through one painter that opens on demand. The drawing
 * calls set the painter's pen and brush from the state stored here, because the painter is shared
 * and an earlier call may have left others in it. The pen position is stored here too, so it
 * outlasts End().
 */
#include "app/QtCanvas.h"

#include <QFontMetrics>
#include <QString>

#include "app/QtColour.h"

namespace ecosim {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The box of GDI's corners (x1, y1) and (x2, y2), right and bottom excluded.
QRect Box(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }

// A 1-pixel pen strokes a QRect one pixel beyond its right and bottom edges; this outline
// stays inside the box, as GDI's does.
QRect Outline(const QRect& box) { return box.adjusted(0, 0, -1, -1); }

}  // namespace

// Only a reference is kept, so the image must outlive the canvas.
QtCanvas::QtCanvas(QImage& image, QFont font) : image_(image), font_(std::move(font)) {}

QtCanvas::~QtCanvas() { End(); }

void QtCanvas::End() { painter_.reset(); }

QPainter& QtCanvas::Painter() {
    if (!painter_) {
        // A new painter starts with Qt's defaults, so the hint and the font are set again after
        // each End().
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setFont(font_);
    }
    return *painter_;
}

void QtCanvas::FillWithBrush(const QRect& box) {
    if (brushStyle_ == BrushStyle::Clear || box.isEmpty()) return;
    Painter().fillRect(box, ToQColor(brush_));
}

void QtCanvas::FillRect(int x1, int y1, int x2, int y2) { FillWithBrush(Box(x1, y1, x2, y2)); }

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    const QRect box = Box(x1, y1, x2, y2);
    if (box.isEmpty()) return;
    // The fill comes first, so that the outline is drawn over its edge pixels.
    FillWithBrush(box);
    QPainter& painter = Painter();
    painter.setPen(ToQColor(pen_));
    painter.setBrush(Qt::NoBrush);
    // For corners 0 and 10 the box covers pixels 0 to 9; the outline is a rectangle 9 wide, whose
    // stroke covers the same ten.
    painter.drawRect(Outline(box));
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const QRect box = Box(x1, y1, x2, y2);
    if (box.isEmpty()) return;
    QPainter& painter = Painter();
    painter.setPen(ToQColor(pen_));
    if (brushStyle_ == BrushStyle::Clear) {
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setBrush(ToQColor(brush_));
    }
    painter.drawEllipse(Outline(box));
}

void QtCanvas::MoveTo(int x, int y) { penPosition_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
    QPainter& painter = Painter();
    painter.setPen(ToQColor(pen_));
    painter.drawLine(penPosition_, QPoint(x, y));
    penPosition_ = QPoint(x, y);
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
    const QString qtext = ToQString(text);
    // Measured as TextWidth and TextHeight do, so a caller's layout matches the filled box.
    const QFontMetrics metrics(font_, &image_);
    const QRect box(x, y, metrics.horizontalAdvance(qtext), metrics.height());
    FillWithBrush(box);
    QPainter& painter = Painter();
    // Text takes the font's colour, black, never the pen's.
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, qtext);
}

int QtCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(font_, &image_).horizontalAdvance(ToQString(text));
}

int QtCanvas::TextHeight(const std::string&) const { return QFontMetrics(font_, &image_).height(); }

}  // namespace ecosim
