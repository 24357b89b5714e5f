/*
 * Puts a CodeTable of ints and a std::unordered_map through the same 200000 random steps and stops
 * at the first step where they differ. Each step's code is looked up in both after the change, and
 * a last walk compares the contents.
 */
#include "storage/CodeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace ecosim {
namespace {

// Random insertions, look-ups and erasures over few codes, so that runs of neighbouring
// slots form and erasures must close their holes; a node-based map is the judge.
TEST(CodeTable, AgreesWithAMapThroughInsertionsAndErasures) {
    std::mt19937_64 random(20261222);
    CodeTable<int> table;
    std::unordered_map<std::uint64_t, int> judge;
    for (int step = 0; step < 200000; ++step) {
        // Three upper halves times 400 lower ones make 1200 codes, so they repeat often; 2 and 5
        // give 2 * 2^32 + 5 = 8589934597.
        const std::uint64_t code = (random() % 3) << 32 | random() % 400;
        switch (random() % 4) {
            case 0:
            case 1:
                table[code] = step;
                judge[code] = step;
                break;
            case 2:
                table.Erase(code);
                judge.erase(code);
                break;
            case 3:
                if (step % 1000 == 0) {
                    table.EraseIf([](int v) { return v % 2 == 0; });
                    std::erase_if(judge, [](const auto& e) { return e.second % 2 == 0; });
                }
                break;
        }
        const int* found = table.Find(code);
        const auto at = judge.find(code);
        ASSERT_EQ(found != nullptr, at != judge.end()) << "step " << step;
        if (found) {
            ASSERT_EQ(*found, at->second) << "step " << step;
        }
        ASSERT_EQ(table.size(), judge.size()) << "step " << step;
    }
    // The judge's at() throws for a code it lacks; the count shows entries the walk missed or gave
    // twice.
    std::size_t visited = 0;
    table.ForEach([&](std::uint64_t code, int value) {
        ++visited;
        EXPECT_EQ(judge.at(code), value);
    });
    EXPECT_EQ(visited, judge.size());
}

}  // namespace
}  // namespace ecosim
