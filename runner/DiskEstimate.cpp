#include "runner/DiskEstimate.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "world/ControllerSet.h"

namespace ecosim {
namespace {

// Bytes per main tick and tile, the means of 5000-tick runs of every algorithm over three
// seeds (bench/record-sizes.sh measures them again).
constexpr double kSwarmDataPerTick = 8.5;
constexpr double kRmsPerTick = 4.0;                // the algorithms that keep values
constexpr double kEthogramPerTick = 2000.0;        // files that only grow
constexpr double kEmptiedEthogramPerTick = 25.0;   // files the table-steered algorithms empty
constexpr double kTablesPerTick = 22.0;
// Each kind's files: about one per swarm number, and new swarms keep coming.
constexpr double kFilesAtStart = 10.0;
constexpr double kTicksPerNewFile = 110.0;
constexpr double kBlock = 4096.0;
constexpr double kSweepFiles = 3 * kBlock;  // run.json, run.out, run.err

}  // namespace

std::uint64_t EstimatedRunBytes(const RunSettings& run) {
    if (run.noRecords) return static_cast<std::uint64_t>(kSweepFiles);
    const double tiles = static_cast<double>(run.start.scale) * run.start.scale;
    const double ticks = static_cast<double>(run.ticks);
    const double files = (kFilesAtStart + ticks / kTicksPerNewFile) * tiles;
    const ControllerKind kind = run.start.controllerKind;
    double perTick = kTablesPerTick;
    double kinds = 0;
    if (run.records.swarmData) perTick += kSwarmDataPerTick, ++kinds;
    if (run.records.rms && KeepsOf(kind).actionValues) perTick += kRmsPerTick, ++kinds;
    if (run.records.ethogram) {
        perTick += KeepsOf(kind).readsEthogram ? kEmptiedEthogramPerTick : kEthogramPerTick;
        ++kinds;
    }
    const double bytes = perTick * ticks * tiles + kinds * files * kBlock / 2 + 2 * kBlock + kSweepFiles;
    return static_cast<std::uint64_t>(std::min(bytes, 1e19));
}

std::optional<std::uint64_t> FreeBytes(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace ecosim
