// The table measure computed on the text as read must equal, bit for bit, the reference form
// computed step by step on rows of strings (intervals per column, classes in a map of their
// condition texts, the lower approximation, the mean share), with the same working rows and
// interval bounds left behind, whatever the file holds.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Random.h"
#include "ethogram/EthogramTable.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

// A table of rows drawn from few values, so that classes, ties and single intervals are
// common, and a column of one value spelt several ways; in one table of four a damaged field, a missing or extra field, a blank line, odd
// spacing, or values so close together that their intervals cannot be built.
std::string RandomTable(Random& random) {
    auto pick = [&](std::initializer_list<const char*> texts) {
        return std::string(texts.begin()[random.RandomInt() % texts.size()]);
    };
    const bool tinySpread = random.RandomInt() % 16 == 0;
    // One value spelt several ways: a single interval, whose texts stay as read.
    const bool spelt = random.RandomInt() % 4 == 0;
    std::string text;
    // Now and then a table of a thousand rows and more, the size of a long episode.
    const int rows = random.RandomInt() % 40 == 0 ? 1000 + random.RandomInt() % 200 : 1 + random.RandomInt() % 60;
    const int damagedRow = random.RandomInt() % 4 == 0 ? random.RandomInt() % rows : -1;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> fields{
            pick({"2", "13", "10", "7"}),
            pick({"0", "5", "1"}),
            pick({"1", "11", "4", "12"}),
            pick({"0.014286", "0.900000", "0.125000", "0.014286"}),
            tinySpread ? pick({"1e-300", "1.0000000000000001e-300", "0"})
                       : pick({"0.000000", "-0.500000", "2.250000", "10.000000"}),
            spelt ? pick({"1", "1.0", "1.000000", "+1"}) : pick({"-1.000000", "0.500000", "1.000000", "0.000000"}),
            pick({"0", "1", "1"}),
        };
        switch (r == damagedRow ? random.RandomInt() % 5 : -1) {
            case 0: fields[random.RandomInt() % 6] = "abc"; break;
            case 1: fields.pop_back(); break;
            case 2: fields.push_back("9"); break;
            case 3: fields = {}; break;
            case 4: fields[random.RandomInt() % 6] = "inf"; break;
            default: break;
        }
        const std::string gap = random.RandomInt() % 8 == 0 ? " \t " : " ";
        if (random.RandomInt() % 10 == 0) text += "  ";
        for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? gap : "") + fields[i];
        text += random.RandomInt() % 4 == 0 ? "\n" : "\r\n";
    }
    if (random.RandomInt() % 8 == 0) text.pop_back();  // a last line without its end
    return text;
}

void ExpectSameEvaluation(const std::optional<double>& fast, const std::optional<double>& slow,
                          const EthogramTable& a, const EthogramTable& b) {
    ASSERT_EQ(fast.has_value(), slow.has_value());
    if (fast) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*fast), std::bit_cast<std::uint64_t>(*slow));
    }
    EXPECT_EQ(a.RawRows(), b.RawRows());
    EXPECT_EQ(a.Rows(), b.Rows());
    EXPECT_EQ(a.IntervalBounds(), b.IntervalBounds());
}

TEST(MeasureForms, TheTextAndTheStringRowsGiveTheSameMeasure) {
    test::TempDataFolder data;
    int measured = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        Random random(seed);
        EthogramTable fast;
        EthogramTable slow;
        // A few episode ends in a row; an empty file measures the rows kept from before.
        for (int episode = 0; episode < 3; ++episode) {
            const std::string text = random.RandomInt() % 5 == 0 ? "" : RandomTable(random);
            data.WriteEthogram(1, text);
            data.WriteEthogram(2, text);
            const std::optional<double> f = fast.EvaluateTable(data.Folder(), 1);
            const std::optional<double> s =
                slow.EvaluateTable(data.Folder(), 2, PathMode::Reference);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", episode " + std::to_string(episode));
            ExpectSameEvaluation(f, s, fast, slow);
            measured += f.has_value();
        }
    }
    // The tables are damaged now and then, not mostly.
    EXPECT_GT(measured, 600);
}

TEST(MeasureForms, ACopyKeepsWhatItShared) {
    test::TempDataFolder data;
    Random random(7);
    EthogramTable leader;
    data.WriteEthogram(1, RandomTable(random));
    leader.EvaluateTable(data.Folder(), 1);
    const EthogramTable follower = leader;
    const std::vector<EthogramRow> rows = leader.Rows();
    data.WriteEthogram(1, "2 0 1 0.5 1 1 1\r\n");
    leader.EvaluateTable(data.Folder(), 1);
    EXPECT_EQ(follower.Rows(), rows);
    EXPECT_NE(leader.RawRows(), follower.RawRows());
}

}  // namespace
}  // namespace ecosim
