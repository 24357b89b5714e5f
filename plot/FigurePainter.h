#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <vector>

#include "plot/CurveDisplay.h"
#include "plot/FigureLayout.h"

namespace ecosim {

// The figure's font (the system's sans serif, named outright so that an SVG asks for the
// face it was measured with) and its measures at 72 per inch, where a point of the
// layout is a unit of the painter on every form: the PDF and SVG are written at that
// resolution, and a PNG is painted scaled.
class FigureFont {
  public:
    FigureFont();
    QFont At(double size) const;
    TextMetrics Metrics() const;

  private:
    QString family_;
    QImage device_;  // what the measures are taken on
};

struct PanelCurve {
    ShownCurve shown;
    std::size_t style;
};

// Paints the laid-out figure: on white, each panel's grid, bands and lines, its frame and
// ticks, then the texts and the legend.
void PaintFigure(QPainter& painter, const FigureLayout& layout, const FigureFont& font,
                 const std::vector<std::vector<PanelCurve>>& panels);

}  // namespace ecosim
