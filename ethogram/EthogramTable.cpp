#include "ethogram/EthogramTable.h"

#include "common/DataFolder.h"

namespace ecosim {

// Placeholder until the reader is built.
void EthogramTable::Load(const DataFolder&, int) {}
std::optional<double> EthogramTable::EvaluateTable(const DataFolder&, int) { return std::nullopt; }

}  // namespace ecosim
