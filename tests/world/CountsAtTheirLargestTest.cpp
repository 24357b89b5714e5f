// A count that reaches the largest int stays there instead of overflowing: the object
// counter (ids then repeat, as after a second Start) and a record's visit count (its step
// then stays 1 / that count). A saved world may hold either at its largest.
#include <gtest/gtest.h>

#include <climits>

#include "ecosystem/Archive.h"
#include "learning/contract/StateEntries.h"
#include "learning/rules/ValueTable.h"
#include "world/World.h"

namespace ecosim {
namespace {

TEST(CountsAtTheirLargest, TheObjectCounterStaysAndIdsRepeat) {
    // As a saved world holding the counter one below its largest is loaded.
    ArchiveWriter saved;
    int width = 1000, height = 700, counter = INT_MAX - 1;
    RecordKinds kinds;
    saved(width, height, counter, kinds);
    World world;
    ArchiveReader reader(saved.Bytes());
    world.Fields(reader);
    EXPECT_EQ(world.TakeObjectId(), INT_MAX - 1);
    EXPECT_EQ(world.TakeObjectId(), INT_MAX);
    EXPECT_EQ(world.TakeObjectId(), INT_MAX);
    EXPECT_EQ(world.ObjectCounter(), INT_MAX);
}

TEST(CountsAtTheirLargest, AVisitCountStaysAndItsStepWithIt) {
    qGEntry entry = MakeValueEntry<qGEntry>(StateActions{{1, 2}, {}});
    entry.visits[1] = INT_MAX;
    entry.values[1] = 1.0;
    StepSampleMean(entry, 1, 0.0);
    EXPECT_EQ(entry.visits[1], INT_MAX);
    EXPECT_DOUBLE_EQ(entry.values[1], 1.0 - 1.0 / INT_MAX);
    StepSampleMean(entry, 0, 2.0);  // an ordinary count goes on as before
    EXPECT_EQ(entry.visits[0], 1);
    EXPECT_EQ(entry.values[0], 2.0);
}

}  // namespace
}  // namespace ecosim
