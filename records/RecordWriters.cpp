/*
 * Formats the records of a swarm and appends each to the file named by its number, and picks the
 * condition and actions of an ethogram row.
 */
#include "records/RecordWriters.h"

#include <array>

namespace ecosim {
namespace {

// The order of these lists is the order of the rows in a block; here 12 comes before 10.
constexpr std::array<int, 8> kTowerStateActions{1, 2, 3, 4, 8, 9, 12, 10};
constexpr std::array<int, 7> kOpenStateActions{1, 2, 3, 4, 5, 6, 7};
constexpr std::array<int, 8> kTowerInSightActions{1, 2, 3, 4, 5, 6, 7, 11};

}  // namespace

std::string SwarmDataLine(long double summary, double meanReward) {
    return FormatGeneral6(summary) + ' ' + FormatGeneral6(meanReward) + kLineEnd;
}

void WriteSwarmData(DataFolder& folder, int swarmNumber, long double summary,
                    double meanReward) {
    folder.Append(SwarmDataRecordName(swarmNumber), SwarmDataLine(summary, meanReward));
}

std::string RmsLine(double rms) { return FormatGeneral6(rms) + kLineEnd; }

void WriteRms(DataFolder& folder, int swarmNumber, double rms) {
    folder.Append(RmsRecordName(swarmNumber), RmsLine(rms));
}

// The first match wins: energy 19.9 gives 0 even with an adversary in sight, while 20 goes on.
// Lightning and wind at a tower give 3.
int EthogramCondition(double energy, bool adversarySeen, bool atTower, bool lightning, bool windy,
                      bool towerSeen) {
    if (energy < 20) return 0;
    if (adversarySeen && !atTower) return 1;
    if (atTower && lightning) return 3;
    if (atTower && windy) return 5;
    if (towerSeen) return 2;
    return 5;
}

// States not named here, such as 0 or 16, get the tower list. The spans view constants, so they
// stay valid.
std::span<const int> EthogramActions(int state) {
    switch (state) {
        case 2: case 3: case 4: case 5: case 12: case 14: return kOpenStateActions;
        case 13: return kTowerInSightActions;
        default: return kTowerStateActions;
    }
}

void AppendEthogramBlock(DataFolder& folder, int swarmNumber, const std::string& block) {
    folder.Append(EthogramRecordName(swarmNumber), block);
}

}  // namespace ecosim
