/*
 * Builds the names of a swarm's record files in a fixed buffer, and turns such a name into an
 * integer and back. The code holds the prefix's index in the table above the low 32 bits and the
 * swarm number within them, so "Ethogram_24.txt" is 1 << 32 | 24. RecordCode accepts a name only
 * if RecordNameOf would give back the same characters, which is why "Ethogram_024.txt" has no
 * code.
 */
#include "storage/RecordNames.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>

namespace ecosim {
namespace {

// The names of a swarm's three record files begin so, by kind; the number and ".txt" follow.
constexpr std::string_view kRecordPrefixes[] = {"SwarmData_", "Ethogram_", "RMS_"};
constexpr std::uint64_t kEthogramKind = 1;
constexpr std::string_view kRecordExtension = ".txt";

}  // namespace

// A prefix beyond 33 characters is cut: 48 less 11 for the number and 4 for the extension.
RecordFileName::RecordFileName(std::string_view prefix, int swarmNumber) {
    // An int takes at most 11 characters; the prefixes are short words.
    prefix = prefix.substr(0, sizeof text_ - 11 - kRecordExtension.size());
    char* at = std::copy(prefix.begin(), prefix.end(), text_);
    at = std::to_chars(at, text_ + sizeof text_, swarmNumber).ptr;
    at = std::copy(kRecordExtension.begin(), kRecordExtension.end(), at);
    size_ = static_cast<std::size_t>(at - text_);
}

RecordFileName SwarmDataRecordName(int swarmNumber) { return {kRecordPrefixes[0], swarmNumber}; }
RecordFileName EthogramRecordName(int swarmNumber) {
    return {kRecordPrefixes[kEthogramKind], swarmNumber};
}
RecordFileName RmsRecordName(int swarmNumber) { return {kRecordPrefixes[2], swarmNumber}; }

std::optional<std::uint64_t> RecordCode(std::string_view name) {
    if (!name.ends_with(kRecordExtension)) return std::nullopt;
    name.remove_suffix(kRecordExtension.size());
    for (std::uint64_t kind = 0; kind < std::size(kRecordPrefixes); ++kind) {
        const std::string_view prefix = kRecordPrefixes[kind];
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // not as written
        std::uint32_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // A minus sign, a character after the digits or a number too large for an int is refused
        // here.
        if (error != std::errc() || end != digits.data() + digits.size() || number > 0x7FFFFFFFu) {
            return std::nullopt;
        }
        return kind << 32 | number;
    }
    return std::nullopt;
}

// The code must come from RecordCode: a kind above 2 would index past the prefixes.
RecordFileName RecordNameOf(std::uint64_t code) {
    return {kRecordPrefixes[code >> 32], static_cast<int>(code & 0xFFFFFFFFu)};
}

bool IsEthogramRecordName(std::string_view name) {
    const auto code = RecordCode(name);
    return code && *code >> 32 == kEthogramKind;
}

}  // namespace ecosim
