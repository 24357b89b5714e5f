// Values that leave the range of a double: the softmax keeps its probabilities finite, and
// what a diverging algorithm still writes ("nan", "inf") stays out of collect's statistics.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/runner/SweepTestKit.h"

namespace ecosim::sweeptest {
namespace {

bool HoldsNaN(const std::string& text) {
    return text.find("nan") != std::string::npos || text.find("NaN") != std::string::npos;
}

// With a large beta the preferences pass 709 within a few hundred ticks, where the sum of
// their exponentials overflows; every probability written stays a number.
TEST(NonFiniteRecords, ALargeBetaWritesNoNaN) {
    TempFolder work;
    const Outcome run = Runner("-a rein-comp-rs -s 11 -t 5000 --beta 10 -q --data-dir " +
                               work.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto files = ReadFolder(work.path() / "Program_Data");
    ASSERT_GT(files.size(), 50u);
    for (const auto& [name, bytes] : files) EXPECT_FALSE(HoldsNaN(bytes)) << name;
}

// Tabular Sarsa with discount 1, lambda 1 and alpha 0.5 diverges: its summaries and RMS
// values become nan and inf. The statistics leave them out and the report counts them.
TEST(NonFiniteRecords, CollectLeavesThemOutOfTheStatisticsAndCountsThem) {
    TempFolder work;
    const fs::path run = work.path() / "diverging";
    ASSERT_EQ(Runner("job " + run.string() + " -- -a tabular-sarsa -s 3 -t 3000 " +
                     "--discount-rate 1 --lambda 1 --alpha 0.5 -q").status, 0);
    std::string written;
    for (const auto& [name, bytes] : ReadFolder(run / "Program_Data")) {
        if (!name.starts_with("Ethogram_")) written += bytes;
    }
    ASSERT_TRUE(HoldsNaN(written)) << "the run no longer diverges; choose another";

    const Outcome collect = Runner("collect " + work.path().string());
    ASSERT_EQ(collect.status, 0) << collect.output;
    EXPECT_TRUE(std::regex_search(collect.output,
                                  std::regex("collect: [1-9][0-9]* record values are not finite")))
        << collect.output;
    for (const char* table : {"summary.csv", "curves.csv"}) {
        const std::string text = ReadText(work.path() / table);
        EXPECT_FALSE(HoldsNaN(text)) << table;
        EXPECT_EQ(text.find("inf"), std::string::npos) << table;
    }
}

}  // namespace
}  // namespace ecosim::sweeptest
