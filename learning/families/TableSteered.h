#pragma once

#include "ethogram/EthogramTable.h"
#include "learning/contract/ControlInterface.h"

namespace ecosim {

// What the three table-steered controllers (RCIRS, OFFPMCRS, ActorCriticRS) add to their
// family: the swarm's ethogram table, read back and emptied at every episode end, and the
// measure computed from it, which then steers the controller until the next episode end.
class TableSteered {
public:
    // The number of the ethogram file that the next episode end reads: the swarm number.
    void SetEthogramNumber(int n) { ethogramNumber_ = n; }
    double TableMeasure() const { return tableMeasure_; }
    const EthogramTable& Table() const { return ethogram_; }

    // The measure is a share, in [0, 1]; the number a swarm number.
    template <class A>
    void Fields(A& a) {
        a(tableMeasure_, ethogramNumber_, ethogram_);
        a.Check(tableMeasure_ >= 0.0 && tableMeasure_ <= 1.0, "a table measure is not in [0, 1]");
        a.Check(ethogramNumber_ >= 0, "a controller's ethogram file number is negative");
    }

protected:
    // Loads and empties the swarm's ethogram file and keeps the measure of its rows when
    // there is one; with no data folder to read, nothing is evaluated and the measure stays.
    void RefreshMeasure(const ControllerContext& context) {
        RefreshTableMeasure(ethogram_, context.dataFolder, ethogramNumber_, tableMeasure_,
                            context.paths);
    }

    double tableMeasure_ = 0.0;  // 0 until the first table with a result
    int ethogramNumber_ = 0;
    EthogramTable ethogram_;
};

}  // namespace ecosim
