/*
 * Compares every two conditions on one measure and prints the results as CSV, Markdown or LaTeX.
 * ComparePairs comes first; its records hold indices into the conditions, not labels, so a writer
 * must be given the same conditions in the same order. The two paper formats share one set of
 * cells and differ in escaping and framing, while the CSV builds its own, longer row. NaN stands
 * for a statistic without a value throughout, and the paper tables leave its cell empty.
 */
#include "analysis/ComparisonTable.h"

#include <charconv>
#include <cmath>

#include "analysis/Csv.h"
#include "common/NumberText.h"

namespace ecosim {
namespace {

// A mean of 2 with a half-width of 0.5 gives "2 [1.5, 2.5]". A NaN half-width leaves the mean
// alone, and a NaN mean with it leaves the cell empty.
std::string Interval(const ReplicateSummary& s) {
    if (std::isnan(s.ci95)) return ThreeDigits(s.mean);
    return ThreeDigits(s.mean) + " [" + ThreeDigits(s.mean - s.ci95) + ", " +
           ThreeDigits(s.mean + s.ci95) + "]";
}

// Builds a new string in one pass, so the backslashes added here are not escaped again: "a_b"
// becomes "a\_b". Tilde, caret and backslash need commands, because a backslash before them would
// mean an accent or a line break; the empty braces keep the command name apart from letters that
// follow.
std::string Latex(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '_': case '%': case '&': case '#': case '$': case '{': case '}':
                escaped += '\\';
                escaped += c;
                break;
            case '~': escaped += "\\textasciitilde{}"; break;
            case '^': escaped += "\\textasciicircum{}"; break;
            case '\\': escaped += "\\textbackslash{}"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// A bare pipe would end the cell early and shift the rest of the row.
std::string Markdown(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '|') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The cells of a pair as a paper shows them.
std::vector<std::string> PaperCells(const std::vector<Condition>& conditions, const PairComparison& pair) {
    // The brackets go together with the number, so a test without a value gives an empty cell and
    // not " ()".
    const std::string df = std::isnan(pair.welch.degreesOfFreedom) ? "" : " (" + ThreeDigits(pair.welch.degreesOfFreedom) + ")";
    // Twelve cells, matched by position with the headings of both paper writers and with the
    // twelve letters of the LaTeX column specification; change them together.
    return {conditions[pair.a].label, conditions[pair.b].label, Interval(pair.first), Interval(pair.second),
            ThreeDigits(pair.welch.t) + df, ThreeDigits(pair.welch.p), ThreeDigits(pair.welchHolm),
            ThreeDigits(pair.hedgesG), ThreeDigits(pair.u.u), ThreeDigits(pair.u.p), ThreeDigits(pair.uHolm),
            ThreeDigits(pair.u.rankBiserial)};
}

// Contains no line break of its own, which matters to the LaTeX writer: it puts a single "% " in
// front of the whole text.
std::string Explanation(const std::string& measure, std::size_t pairs) {
    return "Each pair of conditions on " + measure +
           ", one value per seed: means with their 95 % confidence intervals (Student's t); "
           "Welch's t test (t with its degrees of freedom) and the Mann-Whitney U test "
           "(U of A; exact without ties, else the normal approximation with tie and continuity "
           "corrections), two-sided; Holm: p corrected by Holm's method over the " +
           std::to_string(pairs) + " pairs; g: Hedges' g of A against B; r: the rank-biserial "
           "correlation, positive when A's values tend to be the larger.";
}

}  // namespace

std::string ThreeDigits(double value) {
    if (std::isnan(value)) return "";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    // Negative zero is replaced by plain zero, which would otherwise print as "-0". The general
    // format turns to an exponent from 1000 on, so 1234.5 gives "1.23e+03". Three digits with sign
    // and exponent fit easily in the buffer, hence no check of the error code.
    const auto end = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value,
                                   std::chars_format::general, 3).ptr;
    return std::string(text, end);
}

std::vector<PairComparison> ComparePairs(const std::vector<Condition>& conditions) {
    std::vector<PairComparison> pairs;
    for (std::size_t a = 0; a < conditions.size(); ++a) {
        for (std::size_t b = a + 1; b < conditions.size(); ++b) {
            const auto& x = conditions[a].values;
            const auto& y = conditions[b].values;
            // The two NAN fields are placeholders for the Holm values, which need the p-values of
            // all pairs first. The initializers follow the order of the fields in PairComparison.
            pairs.push_back({a, b, OverReplicates(x), OverReplicates(y), Welch(x, y), NAN,
                             CohensD(x, y), HedgesG(x, y), MannWhitney(x, y), NAN});
        }
    }
    // Both lists are in the order of pairs, and HolmAdjusted answers in the order and length of
    // its input, so index i means the same pair in all of them.
    std::vector<double> welch, u;
    for (const auto& pair : pairs) welch.push_back(pair.welch.p), u.push_back(pair.u.p);
    const auto welchHolm = HolmAdjusted(welch), uHolm = HolmAdjusted(u);
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].welchHolm = welchHolm[i], pairs[i].uHolm = uHolm[i];
    return pairs;
}

void WriteComparisonCsv(std::ostream& out, const std::vector<std::string>& comments,
                        const std::string& measure, const std::vector<Condition>& conditions,
                        const std::vector<PairComparison>& pairs) {
    CsvWriter csv(out);
    for (const auto& line : comments) csv.Comment(line);
    csv.Comment(Explanation(measure, pairs.size()));
    // Names and cells are matched by position only: a new column needs its place in this list and
    // in the row below.
    csv.Row({"measure", "a", "b", "n_a", "mean_a", "ci95_low_a", "ci95_high_a", "n_b", "mean_b",
             "ci95_low_b", "ci95_high_b", "difference", "welch_t", "welch_df", "welch_p",
             "welch_p_holm", "cohen_d", "hedges_g", "mann_whitney_u", "mann_whitney_p",
             "mann_whitney_p_holm", "mann_whitney_method", "rank_biserial"});
    const auto cell = [](double v) { return FormatGeneral6OrEmpty(v); };
    for (const auto& pair : pairs) {
        const ReplicateSummary& f = pair.first;
        const ReplicateSummary& s = pair.second;
        // With a NaN half-width both interval bounds turn NaN while the mean stays. The method is
        // left empty when p is NaN, because MannWhitney then returns Normal merely to fill the
        // field.
        csv.Row({measure, conditions[pair.a].label, conditions[pair.b].label, std::to_string(f.count),
                 cell(f.mean), cell(f.mean - f.ci95), cell(f.mean + f.ci95), std::to_string(s.count),
                 cell(s.mean), cell(s.mean - s.ci95), cell(s.mean + s.ci95), cell(f.mean - s.mean),
                 cell(pair.welch.t), cell(pair.welch.degreesOfFreedom), cell(pair.welch.p),
                 cell(pair.welchHolm), cell(pair.cohensD), cell(pair.hedgesG), cell(pair.u.u),
                 cell(pair.u.p), cell(pair.uHolm),
                 std::isnan(pair.u.p) ? "" : std::string(UMethodName(pair.u.method)),
                 cell(pair.u.rankBiserial)});
    }
}

void WriteComparisonMarkdown(std::ostream& out, const std::string& measure,
                             const std::vector<Condition>& conditions,
                             const std::vector<PairComparison>& pairs) {
    out << "| A | B | mean A [95 % CI] | mean B [95 % CI] | Welch t (df) | p | p Holm | g | "
           "U | p | p Holm | r |\n";
    out << "|---|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& pair : pairs) {
        out << '|';
        for (const auto& text : PaperCells(conditions, pair)) out << ' ' << Markdown(text) << " |";
        out << '\n';
    }
    // The extra line break makes a blank line, which ends the table; without it Markdown would
    // take the explanation for another row.
    out << '\n' << Explanation(measure, pairs.size()) << '\n';
}

void WriteComparisonLatex(std::ostream& out, const std::string& measure,
                          const std::vector<Condition>& conditions,
                          const std::vector<PairComparison>& pairs) {
    out << "% " << Explanation(measure, pairs.size()) << "\n"
        << "% Needs \\usepackage{booktabs}.\n"
        << "\\begin{tabular}{llllrrrrrrrr}\n\\toprule\n"
        << "A & B & mean A [95\\,\\% CI] & mean B [95\\,\\% CI] & Welch $t$ (df) & $p$ & "
           "$p_{\\mathrm{Holm}}$ & $g$ & $U$ & $p$ & $p_{\\mathrm{Holm}}$ & $r$ \\\\\n\\midrule\n";
    for (const auto& pair : pairs) {
        const auto cells = PaperCells(conditions, pair);
        // The separator goes before each cell but the first, so no empty column opens at the end
        // of the row.
        for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? " & " : "") << Latex(cells[i]);
        out << " \\\\\n";
    }
    out << "\\bottomrule\n\\end{tabular}\n";
}

}  // namespace ecosim
