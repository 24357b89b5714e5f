/*
 * Turns the comma-separated texts of a sweep into lists of values, and a plan holding such lists
 * into concrete runs, each with a folder name and an argument list. The parsers stop at the first
 * bad item, leave a sentence in the ListProblem and return nothing. PlannedRunCount finds by
 * arithmetic how many runs ExpandSweep would build, so a plan's size can be judged before memory
 * is spent on it. Both of them and RunName ask Crosses which parameters count for an algorithm,
 * which keeps count, names and arguments in step. The plan needs its seeds before ExpandSweep:
 * with none, no run is made.
 */
#include "runner/SweepPlan.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <unordered_set>

#include "common/NumberText.h"
#include "runner/RunOptions.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

// Far beyond any sweep a machine finishes; a range that long is a typing slip.
constexpr std::size_t kMaxSeeds = 100000;

// Empty items are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty item, so
// the callers' item checks get to see a stray comma. The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> items;
    while (true) {
        const auto comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return items;
        text.remove_prefix(comma + 1);
    }
}

template <class T>
void AppendNew(std::vector<T>& list, T item) {
    // A linear search, good enough for short lists; ParseSeedList keeps a hash set instead because
    // its list can grow to kMaxSeeds.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Reads into 64 bits first, so that 4294967296 is seen as too large instead of wrapping to 0. The
// end check refuses trailing characters such as "7x", and a sign or leading blank fails because
// from_chars takes neither for an unsigned type.
std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Every combination of the lists, the first varying slowest; an empty list counts as one
// value, value().
template <class Value, std::size_t N>
std::vector<std::array<Value, N>> Combinations(const std::array<std::vector<Value>, N>& lists,
                                               const std::function<Value(std::size_t)>& value) {
    // Starts from one blank point, which each axis multiplies by its number of values. Lists {1,
    // 2} and {5, 6} grow to 1, 2 and then to (1,5), (1,6), (2,5), (2,6). Starting from no points
    // would leave the result empty.
    std::vector<std::array<Value, N>> points{std::array<Value, N>{}};
    for (std::size_t axis = 0; axis < N; ++axis) {
        const std::vector<Value> values =
            lists[axis].empty() ? std::vector<Value>{value(axis)} : lists[axis];
        std::vector<std::array<Value, N>> next;
        for (const auto& point : points) {
            for (const auto& v : values) {
                next.push_back(point);
                next.back()[axis] = v;
            }
        }
        points = std::move(next);
    }
    return points;
}

// An empty list counts as one value, as it does in Combinations.
std::size_t ProductOfSizes(const auto& lists) {
    std::size_t product = 1;
    for (const auto& list : lists) product *= std::max<std::size_t>(1, list.size());
    return product;
}

}  // namespace

std::string ParameterText(double value) { return FormatShortest(value); }

std::uint64_t PlannedRunCount(const SweepPlan& plan) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    // Multiplies but stops at the maximum instead of wrapping, so that a huge plan cannot come out
    // as a small count. The division tests for overflow before it can happen.
    const auto times = [](std::uint64_t a, std::uint64_t b) {
        return b != 0 && a > kMost / b ? kMost : a * b;
    };
    std::uint64_t runPoints = std::max<std::uint64_t>(1, plan.seeds.size());
    for (const auto& values : plan.runAxisValues) runPoints = times(runPoints, std::max<std::size_t>(1, values.size()));
    std::uint64_t total = 0;
    for (const ControllerKind algorithm : plan.algorithms) {
        std::uint64_t runs = runPoints;
        for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
            // A parameter the algorithm does not read adds no factor. With 3 epsilon values and 2
            // seeds, an algorithm that reads epsilon adds 6 runs and one that does not adds 2.
            if (Crosses(plan, algorithm, axis)) {
                runs = times(runs, std::max<std::size_t>(1, plan.parameterValues[axis].size()));
            }
        }
        total = runs > kMost - total ? kMost : total + runs;
    }
    return total;
}

bool Crosses(const SweepPlan& plan, ControllerKind algorithm, std::size_t parameterAxis) {
    return plan.crossAll || ReadsParameter(algorithm, ParameterOfAxis(parameterAxis));
}

std::string RunName(const PlannedRun& run, const SweepPlan& plan) {
    std::string name(InfoOf(run.algorithm).name);
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        if (!Crosses(plan, run.algorithm, axis)) continue;
        name += '_';
        name += kParameterAxes[axis].tag;
        name += ParameterText(run.parameters[axis]);
    }
    for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
        // An axis with one value or none is the same for the whole sweep, so the name leaves it
        // out; ExpandSweep still passes a single value to the run. Two names that differ only in
        // such an axis therefore cannot occur within one plan.
        if (plan.runAxisValues[axis].size() < 2) continue;
        name += '_';
        name += kRunAxes[axis].tag;
        name += run.runAxes[axis];
    }
    return name + "_seed" + std::to_string(run.seed);
}

ExpandedSweep ExpandSweep(const SweepPlan& plan) {
    ExpandedSweep sweep;
    // The run axes do not depend on the algorithm, so their points are made once. An empty string
    // marks an axis that is not varied.
    const auto runPoints = Combinations<std::string>(
        plan.runAxisValues, [](std::size_t) { return std::string(); });
    for (const ControllerKind algorithm : plan.algorithms) {
        // The parameters the algorithm does not read keep one value: the run's default.
        std::array<std::vector<double>, kParameterAxes.size()> crossed;
        for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
            if (Crosses(plan, algorithm, axis)) crossed[axis] = plan.parameterValues[axis];
        }
        const auto points = Combinations<double>(crossed, DefaultOfAxis);
        for (const auto& point : points) {
            for (const auto& runPoint : runPoints) {
                for (const std::uint32_t seed : plan.seeds) {
                    // The name is filled in afterwards because RunName reads the other fields of
                    // the run.
                    PlannedRun run{{}, algorithm, point, runPoint, seed, {}};
                    run.name = RunName(run, plan);
                    run.arguments = {"--algorithm", std::string(InfoOf(algorithm).name), "--seed",
                                     std::to_string(seed)};
                    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
                        // An uncrossed parameter is not passed at all, although the run's
                        // parameters field still holds its default. A crossed one without listed
                        // values is passed with the default written out.
                        if (!Crosses(plan, algorithm, axis)) continue;
                        run.arguments.push_back("--" + std::string(kParameterAxes[axis].option));
                        run.arguments.push_back(ParameterText(point[axis]));
                    }
                    for (std::size_t axis = 0; axis < kRunAxes.size(); ++axis) {
                        const RunAxis& runAxis = kRunAxes[axis];
                        const std::string& value = runPoint[axis];
                        if (value.empty()) continue;
                        if (runAxis.values == AxisValues::Whole) {
                            run.arguments.push_back("--" + std::string(runAxis.option));
                            run.arguments.push_back(value);
                        } else if (value == "off") {
                            run.arguments.emplace_back(runAxis.offOption);
                        }
                    }
                    run.arguments.insert(run.arguments.end(), plan.runArguments.begin(),
                                         plan.runArguments.end());
                    sweep.runs.push_back(std::move(run));
                }
            }
        }
    }
    // The full product counts every parameter list for every algorithm. With two algorithms of
    // which one reads epsilon, 3 epsilon values and 2 seeds, it is 2 * 3 * 2 = 12; 6 + 2 = 8 runs
    // are made, so notMade is 4.
    const std::size_t full = plan.algorithms.size() * ProductOfSizes(plan.parameterValues) *
                             runPoints.size() * plan.seeds.size();
    sweep.notMade = full - sweep.runs.size();
    return sweep;
}

std::optional<std::vector<ControllerKind>> ParseAlgorithmList(std::string_view text,
                                                              ListProblem& problem) {
    std::vector<ControllerKind> list;
    for (const auto item : SplitCommas(text)) {
        // "all" may stand among other items: in "sarsa,all" sarsa stays first and is not added
        // again.
        if (item == "all") {  // the built-in algorithms
            for (const ControllerKind kind : kBuiltInKinds) AppendNew(list, kind);
            continue;
        }
        const auto kind = ParseControllerKind(item);
        if (!kind) {
            problem.text = "unknown algorithm '" + std::string(item) + "'";
            return std::nullopt;
        }
        // A kind can parse and still be refused here, since a sweep takes built-in algorithms
        // only.
        if (!IsBuiltIn(*kind)) {
            problem.text = "'" + std::string(item) + "': " + ExternalRefusal();
            return std::nullopt;
        }
        AppendNew(list, *kind);
    }
    return list;
}

std::optional<std::vector<std::uint32_t>> ParseSeedList(std::string_view text,
                                                        ListProblem& problem) {
    std::vector<std::uint32_t> list;
    std::unordered_set<std::uint32_t> seen;
    for (const auto item : SplitCommas(text)) {
        // Splits at the first dash. "-5" leaves an empty first part and "1-2-3" leaves "2-3" as
        // the last, and ParseSeed refuses both. Without a dash the item is a range of one seed.
        const auto dash = item.find('-');
        const auto first = ParseSeed(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : ParseSeed(item.substr(dash + 1));
        if (!first || !last || *last < *first) {
            problem.text = "'" + std::string(item) +
                           "' is neither a seed in 0..4294967295 nor a range FIRST-LAST of them";
            return std::nullopt;
        }
        // Tested before the loop, so a mistyped range costs no time or memory. A range holds last
        // - first + 1 seeds, hence >=: into an empty list 0-99999 fits and 0-100000 does not. The
        // range counts in full, including seeds already listed.
        if (*last - *first >= kMaxSeeds - list.size()) {
            problem.text = "more than " + std::to_string(kMaxSeeds) + " seeds";
            return std::nullopt;
        }
        // The counter is 64 bits wide because a 32-bit one would wrap after 4294967295 and the
        // loop would never end.
        for (std::uint64_t seed = *first; seed <= *last; ++seed) {
            if (seen.insert(static_cast<std::uint32_t>(seed)).second) list.push_back(seed);
        }
    }
    return list;
}

std::optional<std::vector<double>> ParseValueList(std::string_view text, ListProblem& problem) {
    std::vector<double> list;
    for (const auto item : SplitCommas(text)) {
        const auto value = ParseFiniteDecimal(item);
        if (!value) {
            problem.text = NotAFloatMessage(item);
            return std::nullopt;
        }
        // Compared as numbers, so "0.1,0.10" keeps one value and cannot yield two runs of the same
        // name.
        AppendNew(list, *value);
    }
    return list;
}

std::optional<std::vector<std::string>> ParseAxisList(const RunAxis& axis, std::string_view text,
                                                      ListProblem& problem) {
    std::vector<std::string> list;
    for (const auto item : SplitCommas(text)) {
        std::string value;
        if (axis.values == AxisValues::Switch) {
            if (item != "on" && item != "off") {
                problem.text = "'" + std::string(item) + "' is neither on nor off";
                return std::nullopt;
            }
            value = std::string(item);
        } else {
            long long number = 0;
            const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
            if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
                number < 0) {
                problem.text = "'" + std::string(item) + "' is not a whole number";
                return std::nullopt;
            }
            // Written back from the number, so that "0100" and "100" become the same text and
            // count as a repeat. Zero is accepted here.
            value = std::to_string(number);
        }
        AppendNew(list, value);
    }
    return list;
}

}  // namespace ecosim
