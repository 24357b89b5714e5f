#pragma once

#include <string>
#include <variant>
#include <vector>

#include "analysis/CurveTable.h"

namespace ecosim {

// The curves of a table in panels: all in one, or one panel per value of a key column (in
// numeric order when every value is a number, else in the table's), each curve in the panel
// of its value, and a curve whose cell there is empty (an algorithm that does not read that
// parameter) in every panel. Labels leave that column out; a label keeps its line style in
// every panel, and the legend lists each once.
struct FigureCurve {
    const Curve* curve;
    std::size_t style;  // the index of its label in the legend
};
struct FigurePanel {
    std::string title;  // "epsilon = 0.05"; empty for a figure of one panel
    std::vector<FigureCurve> curves;
};
struct FacetedCurves {
    std::vector<FigurePanel> panels;
    std::vector<std::string> legend;
};

// column empty: one panel. Relabels the table's curves. The reason when the column is not a
// key column of the table or no curve has a value in it.
std::variant<FacetedCurves, std::string> FacetCurves(CurveTable& table, const std::string& column);

}  // namespace ecosim
