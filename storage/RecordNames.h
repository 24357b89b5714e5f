#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// A record file's name held in place: leaders name their files at every tick.
class RecordFileName {
public:
    RecordFileName(std::string_view prefix, int swarmNumber);
    operator std::string_view() const { return {text_, size_}; }
    std::string str() const { return std::string(text_, size_); }

private:
    char text_[48];
    std::size_t size_ = 0;
};

// File names of the three run records of a swarm: "SwarmData_24.txt" and so on.
RecordFileName SwarmDataRecordName(int swarmNumber);
RecordFileName EthogramRecordName(int swarmNumber);
RecordFileName RmsRecordName(int swarmNumber);
inline std::string SwarmDataFileName(int swarmNumber) { return SwarmDataRecordName(swarmNumber).str(); }
inline std::string EthogramFileName(int swarmNumber) { return EthogramRecordName(swarmNumber).str(); }
inline std::string RmsFileName(int swarmNumber) { return RmsRecordName(swarmNumber).str(); }

// The kind and number of a swarm's record file as one integer, when the name is exactly
// what the functions above make of a number from 0 up; nothing for any other name.
std::optional<std::uint64_t> RecordCode(std::string_view name);
// The name whose code that is.
RecordFileName RecordNameOf(std::uint64_t code);
// Whether the name is exactly what EthogramRecordName makes of some swarm number.
bool IsEthogramRecordName(std::string_view name);

}  // namespace ecosim
