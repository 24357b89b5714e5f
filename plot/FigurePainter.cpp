/*
 * Draws a finished layout with a QPainter and supplies the font measures that the layout is
 * computed from. The measures are taken first, the layout is made with them, and PaintFigure then
 * draws with the same FigureFont, so texts cover the widths they were given. Positions come from
 * the layout in points; a caller whose painter has another unit must scale it. Later drawing
 * covers earlier: ground, panels, legend, texts.
 */
#include "plot/FigurePainter.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

namespace ecosim {
namespace {

// A QImage counts its resolution in dots per metre: 72 per inch.
constexpr int kPointsPerMetre = 2835;

Qt::PenStyle DashOf(int dash) {
    switch (dash) {
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        default: return Qt::SolidLine;
    }
}

// Curves and legend samples both get their pen here, so equal style numbers look alike.
QPen LinePen(std::size_t style, double width) {
    const LineStyle line = StyleOfCurve(style);
    QPen pen(QColor::fromRgb(line.rgb));
    pen.setWidthF(width);
    pen.setStyle(DashOf(line.dash));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QRectF RectOf(const Box& box) { return {box.left, box.top, box.Width(), box.Height()}; }

// Works in two passes: grid, bands and lines clipped to the panel, then frame and ticks without
// the clip, since the ticks lie outside the area.
void PaintPanel(QPainter& painter, const FigureLayout& layout, const PanelLayout& panel,
                const std::vector<PanelCurve>& curves, double lineWidth) {
    const QRectF area = RectOf(panel.area);
    painter.save();
    painter.setClipRect(area);
    painter.setPen(QPen(QColor(225, 225, 225), 0.5));
    for (const double x : layout.x.ticks) {
        const double at = layout.XAt(panel, x);
        painter.drawLine(QPointF(at, area.top()), QPointF(at, area.bottom()));
    }
    for (const double y : layout.y.ticks) {
        const double at = layout.YAt(panel, y);
        painter.drawLine(QPointF(area.left(), at), QPointF(area.right(), at));
    }
    // Bands first, so that every line is drawn over all of them.
    painter.setPen(Qt::NoPen);
    for (const auto& curve : curves) {
        QColor colour = QColor::fromRgb(StyleOfCurve(curve.style).rgb);
        colour.setAlpha(45);
        painter.setBrush(colour);
        for (const auto& stretch : BandStretches(curve.shown)) {
            // One closed outline: forwards along the upper edge, then back along the lower. With
            // means 5 and 7 and half widths 1 and 2 it runs through 6, 9, 5, 4.
            QPainterPath band;
            for (std::size_t i = 0; i < stretch.size(); ++i) {
                const QPointF at(layout.XAt(panel, stretch[i].x),
                                 layout.YAt(panel, stretch[i].mean + stretch[i].halfWidth));
                i == 0 ? band.moveTo(at) : band.lineTo(at);
            }
            // The test lowers i before the body runs, so the unsigned index goes from size - 1
            // down to 0 and an empty stretch is skipped.
            for (std::size_t i = stretch.size(); i-- > 0;) {
                band.lineTo(layout.XAt(panel, stretch[i].x),
                            layout.YAt(panel, stretch[i].mean - stretch[i].halfWidth));
            }
            band.closeSubpath();
            painter.drawPath(band);
        }
    }
    painter.setBrush(Qt::NoBrush);
    for (const auto& curve : curves) {
        painter.setPen(LinePen(curve.style, lineWidth));
        QPainterPath line;
        for (std::size_t i = 0; i < curve.shown.points.size(); ++i) {
            const QPointF at(layout.XAt(panel, curve.shown.points[i].x),
                             layout.YAt(panel, curve.shown.points[i].mean));
            i == 0 ? line.moveTo(at) : line.lineTo(at);
        }
        painter.drawPath(line);
    }
    // Drops the clip, which would hide the ticks, and brings back the caller's brush. drawRect
    // below fills with that brush, so a caller with one set would cover the curves.
    painter.restore();

    const QPen frame(QColor(60, 60, 60), 0.6);
    painter.setPen(frame);
    painter.drawRect(area);
    for (const double x : layout.x.ticks) {
        const double at = layout.XAt(panel, x);
        painter.drawLine(QPointF(at, area.bottom()), QPointF(at, area.bottom() + layout.tickLength));
    }
    for (const double y : layout.y.ticks) {
        const double at = layout.YAt(panel, y);
        painter.drawLine(QPointF(area.left() - layout.tickLength, at), QPointF(area.left(), at));
    }
}

}  // namespace

// The tiny image is never painted on; it only lends its resolution to the measures. The family is
// looked up among the system's fonts, so a QGuiApplication must exist by then.
FigureFont::FigureFont() : device_(8, 8, QImage::Format_ARGB32) {
    device_.setDotsPerMeterX(kPointsPerMetre);
    device_.setDotsPerMeterY(kPointsPerMetre);
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    sans.setFamily("Sans Serif");
    family_ = QFontInfo(sans).family();
}

QFont FigureFont::At(double size) const {
    QFont font(family_);
    font.setPointSizeF(size);
    // Hinting would move the glyphs off the measured advances at small sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Height and ascent are read at 100 points and divided by 100, so a height of 120 gives 1.2 per
// point. Widths are measured at the very size asked for. The width function holds this object's
// address, so the FigureFont must outlive the metrics.
TextMetrics FigureFont::Metrics() const {
    constexpr double kProbe = 100;
    const QFontMetricsF probe(At(kProbe), &device_);
    TextMetrics metrics;
    metrics.lineHeight = probe.height() / kProbe;
    metrics.ascent = probe.ascent() / kProbe;
    metrics.width = [this](std::string_view text, double size) {
        return QFontMetricsF(At(size), &device_)
            .horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    return metrics;
}

void PaintFigure(QPainter& painter, const FigureLayout& layout, const FigureFont& font,
                 const std::vector<std::vector<PanelCurve>>& panels) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, layout.width, layout.height), Qt::white);
    // At 8 points a line is 1 wide, at 14 it is 1.75; below 6.4 points it stays at 0.8.
    const double lineWidth = std::max(0.8, layout.fontSize / 8);
    for (std::size_t i = 0; i < layout.panels.size() && i < panels.size(); ++i) {
        PaintPanel(painter, layout, layout.panels[i], panels[i], lineWidth);
    }
    // Comes after the panels, so that the nearly opaque ground dims the curves under the legend,
    // and before the samples and texts, which must stay clear.
    if (layout.legendFramed) {
        QColor ground(Qt::white);
        ground.setAlpha(235);
        painter.setBrush(ground);
        painter.setPen(QPen(QColor(170, 170, 170), 0.5));
        painter.drawRect(RectOf(layout.legendBox));
        painter.setBrush(Qt::NoBrush);
    }
    for (const auto& sample : layout.legend) {
        painter.setPen(LinePen(sample.style, lineWidth));
        const double middle = (sample.line.top + sample.line.bottom) / 2;
        painter.drawLine(QPointF(sample.line.left, middle), QPointF(sample.line.right, middle));
    }
    painter.setPen(Qt::black);
    for (const auto& text : layout.texts) {
        painter.setFont(font.At(text.size));
        const QString words = QString::fromStdString(text.text);
        if (!text.vertical) {
            painter.drawText(QPointF(text.x, text.y), words);
            continue;
        }
        // With the origin moved to the baseline's start, a turn by -90 degrees makes the text run
        // up the page. Without save and restore the next text would be turned too.
        painter.save();
        painter.translate(text.x, text.y);
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), words);
        painter.restore();
    }
}

}  // namespace ecosim
