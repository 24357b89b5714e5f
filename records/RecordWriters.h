#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DataFolder.h"
#include "common/NumberText.h"
#include "storage/RowNumbers.h"

// The three run records a swarm leader appends to: the swarm data line and the RMS line
// at each recorded episode end, and a block of ethogram rows at every learning tick.
// Each line ends in CR LF; numbers never depend on the locale. A file that cannot be
// opened is skipped silently.

namespace ecosim {

inline constexpr const char* kLineEnd = "\r\n";

// "summary meanReward", both in the general form of precision 6. The summary is a long
// double for the controllers whose reward mean is kept in extended precision.
std::string SwarmDataLine(long double summary, double meanReward);
void WriteSwarmData(DataFolder& folder, int swarmNumber, long double summary,
                    double meanReward);

// The root mean square deviation of the values from a reference, in the given order.
template <class ValueSource>
double RmsDeviation(ValueSource&& values, double reference);
std::string RmsLine(double rms);
void WriteRms(DataFolder& folder, int swarmNumber, double rms);

// The condition code of a leader's ethogram rows: 0, 1, 2, 3 or 5.
int EthogramCondition(double energy, bool adversarySeen, bool atTower, bool lightning, bool windy,
                      bool towerSeen);

// The writer's own action list of a state, 7 or 8 actions.
std::span<const int> EthogramActions(int state);

// One ethogram block: a row per action of the state's list, "state condition action
// probability value reward taken", the three reals in fixed notation with six decimals.
// probabilityOf(action) and valueOf(action) read the leader's controller. With numbers, the
// rows' numbers as their texts read back are appended to it too, unless one of the texts
// reads as no finite number: then none of the block's.
template <class Probability, class Value>
void AppendEthogramRows(std::string& out, int state, int condition, int chosenBehaviour,
                        double reward, Probability&& probabilityOf, Value&& valueOf,
                        std::vector<RowNumbers>* numbers = nullptr) {
    // Each row is put together in place and appended at once.
    char row[3 * kFixed6Room + 64];
    char* const end = row + sizeof row;
    char* p = std::to_chars(row, end, state).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, condition).ptr;
    *p++ = ' ';
    char* const actionAt = p;
    constexpr std::string_view lineEnd = kLineEnd;
    RowNumbers read;
    read.state = state;
    read.condition = condition;
    // What a six-decimal text reads back as is asked only for rows whose numbers are kept.
    auto writeReal = [numbers](char* at, char* last, double value, double& readBack) {
        return numbers != nullptr ? WriteFixed6(at, last, value, readBack)
                                  : WriteFixed6(at, last, value);
    };
    char rewardText[kFixed6Room];
    const std::string_view rewardField(rewardText, static_cast<std::size_t>(
        writeReal(rewardText, rewardText + sizeof rewardText, reward, read.reward) - rewardText));
    const std::size_t numbersBefore = numbers != nullptr ? numbers->size() : 0;
    bool finite = std::isfinite(read.reward);
    for (const int action : EthogramActions(state)) {
        p = std::to_chars(actionAt, end, action).ptr;
        *p++ = ' ';
        p = writeReal(p, end, probabilityOf(action), read.probability);
        *p++ = ' ';
        p = writeReal(p, end, valueOf(action), read.value);
        *p++ = ' ';
        p = std::copy(rewardField.begin(), rewardField.end(), p);
        *p++ = ' ';
        read.taken = (action & 0xFF) == chosenBehaviour;
        *p++ = read.taken ? '1' : '0';
        p = std::copy(lineEnd.begin(), lineEnd.end(), p);
        out.append(row, p);
        if (numbers != nullptr) {
            read.action = action;
            finite = finite && std::isfinite(read.probability) && std::isfinite(read.value);
            numbers->push_back(read);
        }
    }
    if (numbers != nullptr && !finite) numbers->resize(numbersBefore);
}

template <class Probability, class Value>
std::string EthogramBlock(int state, int condition, int chosenBehaviour, double reward,
                          Probability&& probabilityOf, Value&& valueOf) {
    std::string block;
    block.reserve(EthogramActions(state).size() * 48);
    AppendEthogramRows(block, state, condition, chosenBehaviour, reward, probabilityOf, valueOf);
    return block;
}

// Appends the block to the swarm's ethogram file, formatted in place. With keepNumbers (for
// a table that will be read back) the folder keeps the rows' numbers beside their bytes.
template <class Probability, class Value>
void WriteEthogramBlock(DataFolder& folder, int swarmNumber, int state, int condition,
                        int chosenBehaviour, double reward, Probability&& probabilityOf,
                        Value&& valueOf, bool keepNumbers = false) {
    if (keepNumbers) {
        folder.AppendRows(EthogramRecordName(swarmNumber),
                          [&](std::string& out, std::vector<RowNumbers>& numbers) {
                              AppendEthogramRows(out, state, condition, chosenBehaviour, reward,
                                                 probabilityOf, valueOf, &numbers);
                          });
        return;
    }
    folder.AppendFormatted(EthogramRecordName(swarmNumber), [&](std::string& out) {
        AppendEthogramRows(out, state, condition, chosenBehaviour, reward, probabilityOf, valueOf);
    });
}

void AppendEthogramBlock(DataFolder& folder, int swarmNumber, const std::string& block);

template <class ValueSource>
double RmsDeviation(ValueSource&& values, double reference) {
    double sum = 0.0;
    double count = 0.0;
    values([&](double v) {
        sum += (v - reference) * (v - reference);
        count += 1.0;
    });
    return std::sqrt(sum / count);
}

}  // namespace ecosim
