// The controller of the external kind: it keeps what the decider reports, as the records show
// it, and the marks a decider needs (the decision that made the learning state, an episode
// ended since), all copied with the rest of the learning state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "learning/algorithms/External.h"

namespace ecosim {
namespace {

const std::vector<int> kIds = {1, 2, 3, 4, 8, 9, 10, 12};

// Two states: the first seven actions of kIds, then all eight.
External Made() {
    return External({}, std::vector<StateActions>{{{kIds.begin(), kIds.end() - 1}, {}}, {kIds, {}}});
}

TEST(ExternalTest, BeforeAnyReportUniformProbabilitiesAndNoValue) {
    const External c = Made();
    EXPECT_EQ(c.ActionCount(0), 7);
    EXPECT_DOUBLE_EQ(c.ActionProbability(0, 3), 1.0 / 7);
    EXPECT_DOUBLE_EQ(c.ActionProbability(1, 12), 1.0 / 8);
    EXPECT_EQ(c.ReportedValue(1, 9), 0.0);
    EXPECT_EQ(c.Summary(), 0.0);
    EXPECT_EQ(c.LearningState(), 0);
    EXPECT_FALSE(c.EpisodeEnded());
    EXPECT_EQ(c.SelectAction(0), 0);  // never chooses itself
}

TEST(ExternalTest, AReportIsWhatTheStateShowsUntilTheNext) {
    External c = Made();
    c.EndEpisode();
    EXPECT_TRUE(c.EpisodeEnded());
    c.Report(1, {2.5, {0.3, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {1, 2, 3, 4, 5, 6, 7, 8}}, 41);
    EXPECT_EQ(c.Summary(), 2.5);
    EXPECT_EQ(c.LearningState(), 41);
    EXPECT_FALSE(c.EpisodeEnded());
    EXPECT_EQ(c.ActionProbability(1, 1), 0.3);
    EXPECT_EQ(c.ReportedValue(1, 12), 8.0);
    // An action the state does not offer reads as its first, as in every controller.
    EXPECT_EQ(c.ReportedValue(1, 7), 1.0);
    EXPECT_DOUBLE_EQ(c.ActionProbability(0, 3), 1.0 / 7);  // the other state keeps its own

    // Without probabilities they are uniform again; without values every action shows the
    // summary.
    c.Report(1, {-0.75, {}, {}}, 42);
    EXPECT_DOUBLE_EQ(c.ActionProbability(1, 1), 1.0 / 8);
    EXPECT_EQ(c.ReportedValue(1, 4), -0.75);

    // A follower's copy carries all of it.
    External follower = Made();
    follower = c;
    EXPECT_EQ(follower.LearningState(), 42);
    EXPECT_EQ(follower.ReportedValue(1, 4), -0.75);
}

TEST(ExternalTest, AReportThatDoesNotFitIsRefusedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        ExternalReport report;
    } cases[] = {
        {"too few probabilities", {0.0, {0.5, 0.5}, {}}},
        {"too many values", {0.0, {}, std::vector<double>(8, 1.0)}},
        {"a probability above 1", {0.0, {1.5, 0, 0, 0, 0, 0, 0}, {}}},
        {"a negative probability", {0.0, {-0.1, 0, 0, 0, 0, 0, 0}, {}}},
        {"a summary not a number", {nan, {}, {}}},
        {"an infinite value", {0.0, {}, {0, 0, 0, inf, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        External controller = Made();
        controller.Report(0, {1.0, {}, {}}, 7);
        EXPECT_THROW(controller.Report(0, c.report, 8), std::invalid_argument);
        EXPECT_EQ(controller.Summary(), 1.0);
        EXPECT_EQ(controller.LearningState(), 7);
        EXPECT_EQ(controller.ReportedValue(0, 2), 1.0);
    }
}

}  // namespace
}  // namespace ecosim
