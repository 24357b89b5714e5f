#pragma once

#include <cstdint>

namespace ecosim {

// The fields of one ethogram row as the numbers its text reads back as: what the table
// measure takes from the row. The folder keeps them beside the row's waiting bytes, so that
// a table read back from rows the program wrote itself needs no parsing. Every real is
// finite and is exactly what its six-decimal text reads as (a row whose text reads as no
// finite number is not kept); the text is a function of the numbers, so each can be made
// again from them.
struct RowNumbers {
    double probability = 0.0;
    double value = 0.0;
    double reward = 0.0;
    std::int32_t state = 0;
    std::int32_t condition = 0;
    std::int32_t action = 0;
    bool taken = false;
};

// What the ethogram table's measure makes of rows kept as numbers (ethogram/EthogramTable.h),
// made ahead of the table's read and kept with the rows until the read takes them.
struct RowsEvaluation;

}  // namespace ecosim
