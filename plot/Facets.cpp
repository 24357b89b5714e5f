/*
 * Sorts a table's curves into panels that point into table.curves, so the result holds only while
 * the table lives and that vector is not resized. LabelCurves has to run first, because the legend
 * and the style numbers are built from the labels it writes. Styles are numbered over the whole
 * table before any panel is filled, which gives curves with equal labels the same number in every
 * panel.
 */
#include "plot/Facets.h"

#include <algorithm>
#include <map>

#include "common/NumberText.h"

namespace ecosim {

std::variant<FacetedCurves, std::string> FacetCurves(CurveTable& table, const std::string& column) {
    const auto at = std::find(table.keyColumns.begin(), table.keyColumns.end(), column);
    if (!column.empty() && at == table.keyColumns.end()) {
        std::string names;
        for (const auto& name : table.keyColumns) names += (names.empty() ? "" : ", ") + name;
        return "--facet: the table has no column '" + column + "'; its curves are told by " + names;
    }
    LabelCurves(table, column);
    FacetedCurves faceted;
    std::map<std::string, std::size_t> styles;
    std::vector<std::size_t> styleOf;
    for (const auto& curve : table.curves) {
        // The legend's size is read before the push below, so a new label gets the index it is
        // about to take.
        const auto [found, added] = styles.try_emplace(curve.label, faceted.legend.size());
        if (added) faceted.legend.push_back(curve.label);
        styleOf.push_back(found->second);
    }
    if (column.empty()) {
        faceted.panels.emplace_back();
        for (std::size_t i = 0; i < table.curves.size(); ++i) {
            faceted.panels.back().curves.push_back({&table.curves[i], styleOf[i]});
        }
        return faceted;
    }
    const auto c = static_cast<std::size_t>(at - table.keyColumns.begin());
    std::vector<std::string> values;
    for (const auto& curve : table.curves) {
        const std::string& value = curve.key[c];
        if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end()) {
            values.push_back(value);
        }
    }
    if (values.empty()) return "--facet: no curve has a value in the column '" + column + "'";
    // One value that is no number, such as "auto" beside "0.1", leaves the order of first
    // appearance.
    if (std::all_of(values.begin(), values.end(), [](const std::string& v) { return ParseFiniteDecimal(v).has_value(); })) {
        std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
            return *ParseFiniteDecimal(a) < *ParseFiniteDecimal(b);
        });
    }
    for (const auto& value : values) {
        FigurePanel panel{column == "algorithm" ? value : column + " = " + value, {}};
        for (std::size_t i = 0; i < table.curves.size(); ++i) {
            const std::string& cell = table.curves[i].key[c];
            // Cells are compared as text, so "0.1" and "0.10" make two panels.
            if (cell.empty() || cell == value) panel.curves.push_back({&table.curves[i], styleOf[i]});
        }
        faceted.panels.push_back(std::move(panel));
    }
    return faceted;
}

}  // namespace ecosim
