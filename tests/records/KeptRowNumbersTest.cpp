// The ethogram rows a table reads back are kept by the folder as numbers while they wait:
// measured from those numbers, a table must give bit for bit what the text on disk gives
// (the reference form reading the file), with the same rows, working rows and intervals,
// whatever values the rows hold. And whenever the file changed in a way the folder did not
// make itself, or reached the disk, or is larger than the reader's cap, the table must read
// it as it did when no number was kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/Random.h"
#include "ethogram/EthogramTable.h"
#include "records/RecordWriters.h"
#include "tests/ethogram/EthogramTestSupport.h"

namespace ecosim {
namespace {

using test::TempDataFolder;

constexpr int kSwarm = 5;

// The values a table of one kind draws its probabilities and values from.
enum class Palette {
    Usual,         // what a run writes: probabilities, small values
    Few,           // a handful of values, so that classes and single intervals are common
    SignedZeros,   // zeros and tiny values of both signs: "-0.000000" and "0.000000"
    Huge,          // up to the largest double, written out in full
    Close,         // large values a few units in the last place apart
    NotFinite,     // now and then not a number or an infinity, as extreme parameters give
};
constexpr Palette kPalettes[] = {Palette::Usual, Palette::Few, Palette::SignedZeros,
                                 Palette::Huge, Palette::Close, Palette::NotFinite};

double Draw(Random& random, Palette palette) {
    const double u = random.UniformUnit();
    auto pick = [&](std::initializer_list<double> values) {
        return values.begin()[random.RandomInt() % values.size()];
    };
    switch (palette) {
        case Palette::Usual: return u;
        case Palette::Few: return pick({0.125, 0.5, 0.014286, 1.0, -1.0});
        case Palette::SignedZeros: return pick({0.0, -0.0, -1e-9, 1e-9, 4e-7, -4e-7, 5e-7, -5e-7});
        case Palette::Huge:
            return pick({DBL_MAX, -DBL_MAX, 1e300, 9e9, 9.1e9, -8.999999999e9, 1e15 + 0.125,
                         4503599627370497.0, 0.5});
        case Palette::Close: {
            const double base = pick({1e15, 8.9e9, 4503599627370496.0});
            return base + static_cast<double>(random.RandomInt() % 3) * std::nextafter(base, 2 * base) -
                   static_cast<double>(random.RandomInt() % 2) * base;
        }
        case Palette::NotFinite:
            if (random.RandomInt() % 20 == 0) {
                return pick({std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL,
                             -std::numeric_limits<double>::quiet_NaN()});
            }
            return u;
    }
    return u;
}

// Writes the same random blocks of rows into every folder given; keep says, per folder,
// whether its numbers are kept (as a table-steered leader writes them) or not.
void WriteBlocks(Random& random, Palette palette, int blocks,
                 const std::vector<std::pair<DataFolder*, bool>>& folders) {
    constexpr int kConditions[] = {0, 1, 2, 3, 5};
    for (int b = 0; b < blocks; ++b) {
        const int state = static_cast<int>(random.RandomInt() % 17);
        const int condition = kConditions[random.RandomInt() % 5];
        const auto actions = EthogramActions(state);
        const int chosen = actions[random.RandomInt() % actions.size()];
        const double reward = palette == Palette::Usual ? Draw(random, Palette::Few) : Draw(random, palette);
        std::vector<double> probabilities, values;
        for (std::size_t a = 0; a < actions.size(); ++a) {
            probabilities.push_back(Draw(random, palette));
            values.push_back(Draw(random, palette));
        }
        auto at = [&](const std::vector<double>& list) {
            return [&](int action) {
                const auto i = std::find(actions.begin(), actions.end(), action) - actions.begin();
                return list[static_cast<std::size_t>(i)];
            };
        };
        for (const auto& [folder, keep] : folders) {
            WriteEthogramBlock(*folder, kSwarm, state, condition, chosen, reward, at(probabilities),
                               at(values), keep);
        }
    }
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

void ExpectSameTable(const std::optional<double>& measure, const EthogramTable& table,
                     const std::optional<double>& expectedMeasure, const EthogramTable& expected) {
    ASSERT_EQ(measure.has_value(), expectedMeasure.has_value());
    if (measure) EXPECT_EQ(Bits(*measure), Bits(*expectedMeasure));
    EXPECT_EQ(table.TooLarge(), expected.TooLarge());
    EXPECT_EQ(table.RawRows(), expected.RawRows());
    EXPECT_EQ(table.Rows(), expected.Rows());
    const auto& bounds = table.IntervalBounds();
    const auto& expectedBounds = expected.IntervalBounds();
    ASSERT_EQ(bounds.size(), expectedBounds.size());
    for (std::size_t c = 0; c < bounds.size(); ++c) {
        ASSERT_EQ(bounds[c].size(), expectedBounds[c].size());
        for (std::size_t i = 0; i < bounds[c].size(); ++i) {
            EXPECT_EQ(Bits(bounds[c][i]), Bits(expectedBounds[c][i])) << "column " << c << " bound " << i;
        }
    }
}

// Rows of every palette, a few episode ends each (an episode may write nothing): the table
// measured from the kept numbers against the reference form reading what the direct form
// wrote to disk.
TEST(KeptRowNumbers, MeasureAsTheTextOnDiskReadsBack) {
    int fromNumbers = 0, measured = 0, loads = 0, evaluations = 0;
    for (const Palette palette : kPalettes) {
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("palette " + std::to_string(static_cast<int>(palette)) + ", seed " +
                         std::to_string(seed));
            Random random(seed);
            TempDataFolder direct;
            TempDataFolder buffered(RecordMode::Buffered);
            EthogramTable fast, reference;
            for (int episode = 0; episode < 3; ++episode) {
                const int blocks = random.RandomInt() % 6 == 0 ? 0 : 1 + random.RandomInt() % 30;
                WriteBlocks(random, palette, blocks, {{&direct.Folder(), true}, {&buffered.Folder(), true}});
                const std::optional<double> f = fast.EvaluateTable(buffered.Folder(), kSwarm);
                const std::optional<double> r =
                    reference.EvaluateTable(direct.Folder(), kSwarm, PathMode::Reference);
                ExpectSameTable(f, fast, r, reference);
                // The first write finds the file unknown: its first read is from the disk.
                if (episode > 0 && blocks > 0) {
                    ++loads;
                    fromNumbers += fast.LoadedAsNumbers();
                }
                measured += f.has_value();
                ++evaluations;
            }
            EXPECT_EQ(buffered->Read(EthogramFileName(kSwarm)), std::string());
        }
    }
    // Most tables come from the numbers; those with a value that reads as no number do not.
    EXPECT_GT(fromNumbers, loads * 3 / 4);
    EXPECT_LT(fromNumbers, loads);
    EXPECT_GT(measured, evaluations / 2);
}

// A measure made ahead of the read, from the numbers as they wait, is what the read's own
// measure would be; the read takes it only while the waiting rows are the ones it was made
// of. Between the two: nothing, more rows, a write-out, another table's read of the file.
TEST(KeptRowNumbers, AMeasureMadeAheadIsTakenOnlyForTheRowsItWasMadeOf) {
    enum class Between { Nothing, MoreRows, WrittenOut, ReadByAnother };
    for (const Between between : {Between::Nothing, Between::MoreRows, Between::WrittenOut,
                                  Between::ReadByAnother}) {
        for (const Palette palette : kPalettes) {
            SCOPED_TRACE("case " + std::to_string(static_cast<int>(between)) + ", palette " +
                         std::to_string(static_cast<int>(palette)));
            Random random(static_cast<std::uint32_t>(11 + static_cast<int>(palette)));
            TempDataFolder ahead(RecordMode::Buffered), plain(RecordMode::Buffered);
            EthogramTable withAhead, without, other;
            for (int episode = 0; episode < 3; ++episode) {
                WriteBlocks(random, palette, 3 + episode * 7, {{&ahead.Folder(), true}, {&plain.Folder(), true}});
                const DataFolder::KeptRows kept = ahead->PeekRows(EthogramFileName(kSwarm), EthogramTable::kMaxTableBytes);
                if (kept.numbers != nullptr) {
                    ahead->AttachEvaluation(EthogramFileName(kSwarm), kept.stamp,
                                            EthogramTable::EvaluateAhead(*kept.numbers));
                }
                switch (episode == 2 ? between : Between::Nothing) {
                    case Between::Nothing: break;
                    case Between::MoreRows:
                        WriteBlocks(random, palette, 2, {{&ahead.Folder(), true}, {&plain.Folder(), true}});
                        break;
                    case Between::WrittenOut:
                        ahead->Flush();
                        plain->Flush();
                        break;
                    case Between::ReadByAnother:
                        other.EvaluateTable(ahead.Folder(), kSwarm);
                        other.EvaluateTable(plain.Folder(), kSwarm);
                        WriteBlocks(random, palette, 1, {{&ahead.Folder(), true}, {&plain.Folder(), true}});
                        break;
                }
                const std::optional<double> a = withAhead.EvaluateTable(ahead.Folder(), kSwarm);
                const std::optional<double> p = without.EvaluateTable(plain.Folder(), kSwarm);
                SCOPED_TRACE("episode " + std::to_string(episode));
                ExpectSameTable(a, withAhead, p, without);
            }
        }
    }
}

// What can happen to the file between the writing of its rows and their reading, done alike
// in a folder that keeps the numbers and in one that does not.
struct Interference {
    const char* name;
    std::function<void(TempDataFolder&)> act;
    bool numbersStand;  // the kept numbers may still stand for the file
};

std::string EthogramPath(TempDataFolder& data) { return data->PathOf(EthogramFileName(kSwarm)); }

const Interference kInterferences[] = {
    {"nothing", [](TempDataFolder&) {}, true},
    {"another program appends rows",
     [](TempDataFolder& d) { std::ofstream(EthogramPath(d), std::ios::app) << "2 0 1 0.5 0.5 0.5 1\r\n"; },
     false},
    {"another program appends a damaged row",
     [](TempDataFolder& d) { std::ofstream(EthogramPath(d), std::ios::app) << "2 0 x\n"; }, false},
    {"replaced by a file of another program's rows",
     [](TempDataFolder& d) {
         std::ofstream(EthogramPath(d) + ".new") << "1 1 1 0.1 0.2 0.3 0\r\n1 1 2 0.1 0.2 0.3 1\r\n";
         std::filesystem::rename(EthogramPath(d) + ".new", EthogramPath(d));
     },
     false},
    {"replaced by an empty file", [](TempDataFolder& d) {
         std::filesystem::remove(EthogramPath(d));
         std::ofstream(EthogramPath(d)).flush();
     },
     true},
    {"cut back to nothing", [](TempDataFolder& d) { std::filesystem::resize_file(EthogramPath(d), 0); }, true},
    {"deleted", [](TempDataFolder& d) { std::filesystem::remove(EthogramPath(d)); }, false},
    {"given a second name",
     [](TempDataFolder& d) { std::filesystem::create_hard_link(EthogramPath(d), EthogramPath(d) + ".link"); },
     false},
    {"replaced by a link to a file of rows",
     [](TempDataFolder& d) {
         std::ofstream(d.Root() + "/elsewhere.txt") << "1 1 1 0.1 0.2 0.3 1\r\n";
         std::filesystem::remove(EthogramPath(d));
         std::filesystem::create_symlink(d.Root() + "/elsewhere.txt", EthogramPath(d));
     },
     false},
    {"replaced by a folder",
     [](TempDataFolder& d) {
         std::filesystem::remove(EthogramPath(d));
         std::filesystem::create_directory(EthogramPath(d));
     },
     false},
    {"written out by the folder itself", [](TempDataFolder& d) { d->Flush(); }, false},
    {"appended to as text by the folder itself",
     [](TempDataFolder& d) { d->Append(EthogramFileName(kSwarm), "3 2 1 0.250000 0.0 1 1\r\n"); }, false},
};

void PrintTo(const Interference& i, std::ostream* out) { *out << i.name; }

class KeptRowNumbersInterference : public ::testing::TestWithParam<Interference> {};

// Each interference after an episode's rows, then two more episodes (the file emptied by the
// first read is known again), with caps below, at and above the rows' size.
TEST_P(KeptRowNumbersInterference, TheTableReadsWhatIsThereAsWithoutNumbers) {
    const Interference& interference = GetParam();
    for (const std::size_t cap : {std::size_t{600}, std::size_t{4096}, EthogramTable::kMaxTableBytes}) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        Random random(31);
        TempDataFolder kept(RecordMode::Buffered), plain(RecordMode::Buffered);
        EthogramTable withNumbers, without;
        bool numbersSeen = false;
        for (int episode = 0; episode < 3; ++episode) {
            const int blocks = 4 + episode * 6;
            // The first write makes the file known empty: its first read is from disk.
            WriteBlocks(random, Palette::Few, blocks, {{&kept.Folder(), true}, {&plain.Folder(), false}});
            if (episode == 1) {
                interference.act(kept);
                interference.act(plain);
            }
            const std::optional<double> k = withNumbers.EvaluateTable(kept.Folder(), kSwarm, PathMode::Fast, cap);
            const std::optional<double> p = without.EvaluateTable(plain.Folder(), kSwarm, PathMode::Fast, cap);
            SCOPED_TRACE("episode " + std::to_string(episode));
            ExpectSameTable(k, withNumbers, p, without);
            EXPECT_FALSE(without.LoadedAsNumbers());
            if (episode == 1 && !interference.numbersStand) EXPECT_FALSE(withNumbers.LoadedAsNumbers());
            numbersSeen = numbersSeen || withNumbers.LoadedAsNumbers();
            EXPECT_EQ(kept->Read(EthogramFileName(kSwarm)), plain->Read(EthogramFileName(kSwarm)));
            EXPECT_EQ(kept->TooLargeReads(), plain->TooLargeReads());
            EXPECT_EQ(kept->IncompleteFiles(), plain->IncompleteFiles());
            EXPECT_EQ(kept->UnwrittenBytes(), plain->UnwrittenBytes());
        }
        // Where nothing stops them, the numbers are what the later episodes are measured from.
        if (cap == EthogramTable::kMaxTableBytes && interference.numbersStand) EXPECT_TRUE(numbersSeen);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptRowNumbersInterference, ::testing::ValuesIn(kInterferences),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace ecosim
