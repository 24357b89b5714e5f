#include "runner/SweepPlan.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_set>

#include "common/NumberText.h"

namespace ecosim {
namespace {

// Far beyond any sweep a machine finishes; a range that long is a typing slip.
constexpr std::size_t kMaxSeeds = 100000;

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
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::optional<std::uint32_t> ParseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Every combination of the axes' values, the first axis varying slowest.
std::vector<ParameterPoint> ParameterPoints(
    const std::array<std::vector<double>, kParameterAxes.size()>& values) {
    std::vector<ParameterPoint> points{ParameterPoint{}};
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        const std::vector<double> axisValues =
            values[axis].empty() ? std::vector<double>{kParameterAxes[axis].defaultValue}
                                 : values[axis];
        std::vector<ParameterPoint> next;
        for (const auto& point : points) {
            for (const double value : axisValues) {
                next.push_back(point);
                next.back()[axis] = value;
            }
        }
        points = std::move(next);
    }
    return points;
}

}  // namespace

std::string ParameterText(double value) { return FormatShortest(value); }

std::string RunName(ControllerKind algorithm, const ParameterPoint& parameters,
                    std::uint32_t seed) {
    std::string name(InfoOf(algorithm).name);
    for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
        name += '_';
        name += kParameterAxes[axis].tag;
        name += ParameterText(parameters[axis]);
    }
    return name + "_seed" + std::to_string(seed);
}

std::vector<PlannedRun> ExpandSweep(const SweepSpec& spec) {
    std::vector<PlannedRun> runs;
    const auto points = ParameterPoints(spec.parameterValues);
    for (const ControllerKind algorithm : spec.algorithms) {
        for (const auto& point : points) {
            for (const std::uint32_t seed : spec.seeds) {
                PlannedRun run{RunName(algorithm, point, seed), algorithm, point, seed, {}};
                run.arguments = {"--algorithm", std::string(InfoOf(algorithm).name), "--seed",
                                 std::to_string(seed)};
                for (std::size_t axis = 0; axis < kParameterAxes.size(); ++axis) {
                    run.arguments.push_back("--" + std::string(kParameterAxes[axis].option));
                    run.arguments.push_back(ParameterText(point[axis]));
                }
                run.arguments.insert(run.arguments.end(), spec.runArguments.begin(),
                                     spec.runArguments.end());
                runs.push_back(std::move(run));
            }
        }
    }
    return runs;
}

std::optional<std::vector<ControllerKind>> ParseAlgorithmList(std::string_view text,
                                                              ListProblem& problem) {
    std::vector<ControllerKind> list;
    for (const auto item : SplitCommas(text)) {
        if (item == "all") {
            for (const auto& info : kControllerKinds) AppendNew(list, info.kind);
            continue;
        }
        const auto kind = ParseControllerKind(item);
        if (!kind) {
            problem.text = "unknown algorithm '" + std::string(item) + "'";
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
        const auto dash = item.find('-');
        const auto first = ParseSeed(item.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : ParseSeed(item.substr(dash + 1));
        if (!first || !last || *last < *first) {
            problem.text = "'" + std::string(item) +
                           "' is neither a seed in 0..4294967295 nor a range FIRST-LAST of them";
            return std::nullopt;
        }
        if (*last - *first >= kMaxSeeds - list.size()) {
            problem.text = "more than " + std::to_string(kMaxSeeds) + " seeds";
            return std::nullopt;
        }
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
        AppendNew(list, *value);
    }
    return list;
}

}  // namespace ecosim
