// An ethogram file made huge by another program: the table reads no further than its cap,
// gives no result (its controller keeps its measure), empties the file, and is counted;
// memory stays bounded whatever is on disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/Random.h"
#include "ethogram/EthogramTable.h"
#include "learning/algorithms/RCIRS.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::DistinctClassesTable;
using test::TempDataFolder;

constexpr int kSwarm = 3;
constexpr std::size_t kCap = EthogramTable::kMaxTableBytes;


std::filesystem::path EthogramPath(TempDataFolder& data) {
    return data->PathOf(EthogramFileName(kSwarm));
}

// Good rows up to at least size bytes.
std::string RowsOf(std::size_t size) {
    const std::string block = DistinctClassesTable(16, 3);
    std::string rows;
    rows.reserve(size + block.size());
    while (rows.size() < size) rows += block;
    return rows;
}

void MakeSparse(TempDataFolder& data, std::uintmax_t size) {
    data.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    std::filesystem::resize_file(EthogramPath(data), size);
}

TEST(OversizedTableTest, BeyondTheCapNothingIsMeasuredAndTheFileIsEmptied) {
    // The cap's edge is tried with a small cap of the same rule.
    constexpr std::size_t kSmallCap = 4096;
    std::string rows = RowsOf(kSmallCap);
    const std::string atCap = rows.substr(0, rows.rfind('\n', kSmallCap - 1) + 1);
    const std::string pastCap = rows.substr(0, kSmallCap) + "\n";
    struct Case {
        const char* name;
        std::function<void(TempDataFolder&)> make;
        std::size_t cap;
        bool measured;
    };
    const Case cases[] = {
        {"1 GB, sparse", [](TempDataFolder& d) { MakeSparse(d, 1ull << 30); }, kCap, false},
        {"good rows one byte past the cap",
         [&](TempDataFolder& d) { d.WriteEthogram(kSwarm, pastCap); }, kSmallCap, false},
        {"good rows up to the cap", [&](TempDataFolder& d) { d.WriteEthogram(kSwarm, atCap); },
         kSmallCap, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder data;
        c.make(data);
        EthogramTable table;
        EXPECT_EQ(table.EvaluateTable(data.Folder(), kSwarm, PathMode::Fast, c.cap).has_value(), c.measured);
        EXPECT_EQ(table.TooLarge(), !c.measured);
        EXPECT_EQ(table.RawRows().empty(), !c.measured);
        EXPECT_EQ(data->TooLargeReads(), c.measured ? 0 : 1);
        EXPECT_EQ(std::filesystem::file_size(EthogramPath(data)), 0u);
    }
}

// As with any damaged table the controller keeps its measure, also through the empty file
// of the next episode end, until a table can be measured again.
TEST(OversizedTableTest, TheControllerKeepsItsMeasureUntilATableIsGoodAgain) {
    TempDataFolder data;
    Random random(1);
    RCIRS controller({}, {}, {&random, &data.Folder()});  // no state: only the measure
    controller.SetEthogramNumber(kSwarm);
    data.WriteEthogram(kSwarm, DistinctClassesTable(4, 0));
    controller.EndEpisode();
    EXPECT_EQ(controller.TableMeasure(), 0.25);
    MakeSparse(data, 1ull << 30);
    controller.EndEpisode();
    EXPECT_EQ(controller.TableMeasure(), 0.25);
    controller.EndEpisode();  // the file is empty now
    EXPECT_EQ(controller.TableMeasure(), 0.25);
    data.WriteEthogram(kSwarm, DistinctClassesTable(2, 1));
    controller.EndEpisode();
    EXPECT_EQ(controller.TableMeasure(), 0.5);
}

// Memory is measured in a process of its own: reading 1 GB costs none of it, and a file
// that grows past the cap while it is read costs the cap at most.
TEST(OversizedTableTest, MemoryStaysBoundedWhateverIsOnDisk) {
    TempDataFolder data;
    MakeSparse(data, 1ull << 30);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EthogramTable table;
        const bool none = !table.EvaluateTable(data.Folder(), kSwarm).has_value();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long long residentKiB = usage.ru_maxrss;
        _exit(none && residentKiB < 256 * 1024 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "more than 256 MiB resident, or a result";
}

}  // namespace
}  // namespace ecosim
