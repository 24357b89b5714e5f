#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "analysis/GroupComparison.h"
#include "analysis/ReplicateStatistics.h"

namespace ecosim {

// Every pair of conditions compared on one measure: the conditions' means with their 95 %
// intervals, Welch's t test and the Mann-Whitney U test with Holm's correction over all the
// pairs (each test its own family), and their effect sizes. Written as a CSV table of every
// number, and for a paper as Markdown and LaTeX (booktabs) with three significant digits.

struct Condition {
    std::string label;
    std::vector<double> values;  // one per seed
};

struct PairComparison {
    std::size_t a, b;  // indices of the conditions, a before b
    ReplicateSummary first, second;
    WelchTest welch;
    double welchHolm;
    double cohensD, hedgesG;
    MannWhitneyTest u;
    double uHolm;
};

// Pairs in the conditions' order: (0, 1), (0, 2) ... (1, 2) ...
std::vector<PairComparison> ComparePairs(const std::vector<Condition>& conditions);

void WriteComparisonCsv(std::ostream& out, const std::vector<std::string>& comments,
                        const std::string& measure, const std::vector<Condition>& conditions,
                        const std::vector<PairComparison>& pairs);
void WriteComparisonMarkdown(std::ostream& out, const std::string& measure,
                             const std::vector<Condition>& conditions,
                             const std::vector<PairComparison>& pairs);
void WriteComparisonLatex(std::ostream& out, const std::string& measure,
                          const std::vector<Condition>& conditions,
                          const std::vector<PairComparison>& pairs);

// Three significant digits whatever the locale ("0.247", "1.3e-05"); "" for not a number.
std::string ThreeDigits(double value);

}  // namespace ecosim
